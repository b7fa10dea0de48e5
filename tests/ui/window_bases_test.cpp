// The window bases: texts set by object names from the sections of the window's classes (frames
// inside first, and on every language change), scheme colours, Enter on OK.
#include "i18n/translate.h"
#include "talk/color_values.h"
#include "talk/colorizer.h"
#include "ui/dialog_okcancel.h"
#include "ui/form_base.h"
#include "ui/frame_base.h"

#include "i18n/source_folder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Uses the object name "Caption" for its label, the same name as the form's label, so the tests
// can tell which section's text reached which label.
class TSampleFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TSampleFrame(QWidget* parent)
        : TBaseFrame(parent)
        , Label(new QLabel(this))
    {
        setObjectName(QStringLiteral("SampleFrame"));
        Label->setObjectName(QStringLiteral("Caption"));
    }
    // Counts each colouring call that reaches the frame, so the tests can see that the form passes
    // colouring on to its frames.
    void Colorize() override { ++Colorized; }
    QLabel* Label;
    int Colorized = 0;
};

class TSampleForm : public TBaseForm {
    Q_OBJECT
public:
    TSampleForm()
        : Label(new QLabel(this))
        , Frame(new TSampleFrame(this))
    {
        Label->setObjectName(QStringLiteral("Caption"));
    }
    QLabel* Label;
    TSampleFrame* Frame;
    int LocalizedCount = 0;

protected:
    // Counted so the tests can see that localizing ran at polishing and ran again after a language
    // change.
    void Localized() override { ++LocalizedCount; }
};

// OK is meant to be enabled only while the edit holds text.
class TSampleDialog : public TOkCancelDialog {
    Q_OBJECT
public:
    TSampleDialog()
        : Edit(new QLineEdit(ClientPanel()))
    {
        Edit->setObjectName(QStringLiteral("Edit"));
        (new QVBoxLayout(ClientPanel()))->addWidget(Edit);
        // Re-runs the OK check at each change of the text; the test that types "x" expects OK to
        // be enabled straight after.
        connect(Edit, &QLineEdit::textChanged, this, &TSampleDialog::UpdateOkButton);
    }
    QLineEdit* Edit;

protected:
    bool InputValid() const override { return !Edit->text().isEmpty(); }
};

// The application posts the language change to each window.
void SwitchLanguage(const QString& language)
{
    // Delivers the posted LanguageChange events at once instead of waiting for the event loop, so
    // checks on the very next line see the new texts.
    Translator().SetLanguage(language);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

class WindowBases : public TProcessTranslatorTest {
protected:
    void SetUp() override
    {
        TProcessTranslatorTest::SetUp();
        // Sections are named by class and keys by "objectName.property"; a key with a dotted path
        // such as "SampleFrame.Caption.toolTip" reaches a child of the frame from the form's own
        // section.
        fFolder.Add(QStringLiteral("English.Test.lng"), QStringLiteral(
            "[TSampleForm]\nwindowTitle=Sample\nCaption.text=Form caption\nSampleFrame.Caption.toolTip=from the form\n"
            "[TSampleFrame]\nCaption.text=Frame caption\n"
            "[TOkCancelDialog]\nOK.text=OK\nCancel.text=Cancel\n"));
        fFolder.Add(QStringLiteral("Russian.Test.lng"), QStringLiteral(
            "[TSampleForm]\nwindowTitle=Образец\nCaption.text=Надпись формы\n"
            "[TSampleFrame]\nCaption.text=Надпись фрейма\n"
            "[TOkCancelDialog]\nOK.text=OK\nCancel.text=Отмена\n"));
        UseFolder(fFolder, QStringLiteral("English"));
    }
    TSourceFolder fFolder;
};

TEST_F(WindowBases, FormAndFrameTakeTheirSectionsBeforeTheFirstShowingAndAgainOnLanguageChange)
{
    TSampleForm form;
    // Localizing is tied to polishing, not to construction.
    EXPECT_EQ(form.Label->text(), QString()); // nothing before the window is polished
    form.ensurePolished();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Sample"));
    // Same object name in the form and in the frame: each takes its own section's text.
    EXPECT_EQ(form.Label->text(), QStringLiteral("Form caption"));
    EXPECT_EQ(form.Frame->Label->text(), QStringLiteral("Frame caption"));
    // The tooltip comes from the form's section, and the frame's own section still supplies the
    // label's text.
    EXPECT_EQ(form.Frame->Label->toolTip(), QStringLiteral("from the form"));
    EXPECT_EQ(form.LocalizedCount, 1);

    SwitchLanguage(QStringLiteral("Russian"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Образец"));
    EXPECT_EQ(form.Frame->Label->text(), QStringLiteral("Надпись фрейма"));
    // At least two runs are required, not exactly two, so one language change is allowed to reach
    // the form more than once.
    EXPECT_GE(form.LocalizedCount, 2);
}

TEST_F(WindowBases, ColouringLetsFramesColourThemselvesAndPaintsTheFormBackground)
{
    TSampleForm form;
    form.ensurePolished();
    // Polishing colours the frame once before any scheme is chosen.
    EXPECT_EQ(form.Frame->Colorized, 1);
    TKoviChatColorizer& colorizer = ColorizerInstance();
    TKoviChatColorScheme* before = colorizer.Current();
    for (int i = 0; i < colorizer.SchemeCount(); ++i) {
        colorizer.SetCurrent(colorizer.GetScheme(i));
        LocalizeAllWindows();
        ColorizeAllWindows();
        EXPECT_EQ(form.palette().color(QPalette::Window), ColorOf(QStringLiteral("FormBackground")))
            << qPrintable(colorizer.GetScheme(i)->Name());
    }
    // One colouring at polishing plus one for each scheme in the loop.
    EXPECT_EQ(form.Frame->Colorized, 1 + colorizer.SchemeCount());
    // Puts the scheme back so that later tests start with the same colours.
    colorizer.SetCurrent(before);
}

TEST_F(WindowBases, EnterPressesOkOnlyWhenItIsVisibleAndEnabled)
{
    TSampleDialog dialog;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // With the edit empty InputValid is false, so OK starts disabled.
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.Edit->setFocus();
    // Return while OK is disabled must neither accept nor reject the dialog.
    QTest::keyClick(dialog.Edit, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(rejected.count(), 0); // Enter never falls through to Cancel
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(dialog.Edit, QStringLiteral("x"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    QTest::keyClick(dialog.Edit, Qt::Key_Return, Qt::ControlModifier); // with a modifier: not ours
    EXPECT_EQ(accepted.count(), 0);
    // A hidden OK is ignored even while it is enabled.
    dialog.OkButton()->hide();
    QTest::keyClick(dialog.Edit, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
    dialog.OkButton()->show();
    // Keypad Enter counts like Return: the keypad modifier is allowed, unlike Control.
    QTest::keyClick(dialog.Edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(WindowBases, DialogButtonsFollowTheLanguage)
{
    TSampleDialog dialog;
    dialog.ensurePolished();
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
    SwitchLanguage(QStringLiteral("Russian"));
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Отмена"));
    // The object name "OK" is what the "OK.text" key in the TOkCancelDialog section matches; the
    // dialog takes the base class's section although its own class is TSampleDialog.
    EXPECT_EQ(dialog.OkButton()->objectName(), QStringLiteral("OK"));
}

TEST(WindowScale, ValuesGoBackToOneHundredPercentByMultiplyThenDivide)
{
    EXPECT_EQ(UnScaleValue(150, 1.5), 100);
    // Integer division truncates 100.67 to 100 instead of rounding it up.
    EXPECT_EQ(UnScaleValue(151, 1.5), 100); // 15100 / 150
    // The other way round: 100 × 1.25 = 125.
    EXPECT_EQ(ScaleValue(100, 1.25), 125);
    // Without a factor given, the value comes back unchanged.
    EXPECT_EQ(UnScaleValue(370), 370);
}

} // namespace

#include "window_bases_test.moc"
