// A real window on the offscreen platform: captions, hints, item lists, headers and tab texts
// follow the language, and a frame inside keeps its own section and names.
#include "source_folder.h"

#include "i18n/translate.h"
#include "i18n/widget_texts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The class-info entry marks this class as a localisation root. Placed inside a form, it is
// expected to read its own class section, with keys named after its own children.
class TTestFrame : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("KoviLocalizeRoot", "true")
public:
    explicit TTestFrame(QWidget* parent) : QWidget(parent)
    {
        fOk = new QPushButton(this);
        fOk->setObjectName(QStringLiteral("OkButton"));
    }
    QPushButton* fOk;
};

// Adds only a class name. Its own section is tried before the base class's, and the base section
// is used when the derived one is missing.
class TTestDerivedFrame : public TTestFrame {
    Q_OBJECT
public:
    using TTestFrame::TTestFrame;
};

// Localises itself when shown and whenever the language changes, as the program's windows do.
class TTestForm : public QWidget {
    Q_OBJECT
public:
    // The unnamed group puts the label, edit and button one level down, yet their keys carry no
    // group prefix. The tests expect keys made from the object name directly in the form's
    // section.
    TTestForm()
    {
        auto* layout = new QVBoxLayout(this);
        auto* group = new QWidget(this);
        auto* groupLayout = new QVBoxLayout(group);
        layout->addWidget(group);
        fLabel = Add<QLabel>(group, groupLayout, "TitleLabel");
        fSearch = Add<QLineEdit>(group, groupLayout, "SearchEdit");
        fOk = Add<QPushButton>(group, groupLayout, "OkButton");
        fWordMode = Add<QComboBox>(this, layout, "WordMode");
        // Placeholder entries that the source's item list must replace. Phrases starts empty and
        // is filled from the source alone.
        fWordMode->addItems({"soft", "hard"});
        fPhrases = Add<QListWidget>(this, layout, "Phrases");
        fBlotter = Add<QTableWidget>(this, layout, "Blotter");
        fBlotter->setColumnCount(3);
        // The first tab is keyed by its page's object name and the second, unnamed page by its
        // index only, matching Pages.tabs.TalkPage and Pages.tabs.1.
        fPages = Add<QTabWidget>(this, layout, "Pages");
        auto* talkPage = new QWidget;
        talkPage->setObjectName(QStringLiteral("TalkPage"));
        fPages->addTab(talkPage, QStringLiteral("?"));
        fPages->addTab(new QWidget, QStringLiteral("?"));
        // Its button's hint comes through Frame.OkButton in the form's section, while its caption
        // comes from the frame's own section.
        fFrame = new TTestDerivedFrame(this);
        fFrame->setObjectName(QStringLiteral("Frame"));
        layout->addWidget(fFrame);
        fLoginAction = new QAction(this);
        fLoginAction->setObjectName(QStringLiteral("LoginAction"));
        // The dialog is a window of its own, and its button must stay untouched although the
        // source has a key for it.
        fDialog = new QDialog(this);
        auto* dialogButton = new QPushButton(fDialog);
        dialogButton->setObjectName(QStringLiteral("DialogButton"));
        // Localises once while being built; later language changes arrive through changeEvent.
        LocalizeControls(this);
    }

    QLabel* fLabel;
    QLineEdit* fSearch;
    QPushButton* fOk;
    QComboBox* fWordMode;
    QListWidget* fPhrases;
    QTableWidget* fBlotter;
    QTabWidget* fPages;
    TTestFrame* fFrame;
    QAction* fLoginAction;
    QDialog* fDialog;
    // Counts the language changes handled, so a test can check that at least one arrived.
    int fLocalized = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            LocalizeControls(this);
            ++fLocalized;
        }
        QWidget::changeEvent(event);
    }

private:
    template <class T>
    T* Add(QWidget* parent, QBoxLayout* layout, const char* name)
    {
        auto* widget = new T(parent);
        widget->setObjectName(QString::fromUtf8(name));
        layout->addWidget(widget);
        return widget;
    }
};

namespace {

// Item lists are split at the \r\n escapes and the header at \n. Blotter.header.2 then replaces
// one column of that list. DialogButton and [TTestDerivedFrame] check where keys must be ignored
// and where they must apply.
const char kEnglish[] = R"([TTestForm]
windowTitle=Dealing
TitleLabel.text=Counterparty
SearchEdit.placeholderText=Find a firm
OkButton.text=Call
OkButton.toolTip=Call the selected firm
LoginAction.text=&Login
LoginAction.toolTip=Log on to the dealing server
WordMode.items=Soft word\r\nHard word
Phrases.items=Hello\r\nThanks
Blotter.header=Time\nFirm\nSubject
Blotter.header.2=Talk subject
Pages.tabs.TalkPage=Talk
Pages.tabs.1=Blotter
DialogButton.text=never set from here
Frame.OkButton.toolTip=Set through the frame

[TTestFrame]
OkButton.text=Apply
[TTestDerivedFrame]
OkButton.text=Apply changes
)";

// Has no derived-frame section and gives the tabs as one list instead of keys per tab, so
// switching language tests both forms of key.
const char kRussian[] = R"([TTestForm]
windowTitle=Дилинг
TitleLabel.text=Контрагент
SearchEdit.placeholderText=Найти фирму
OkButton.text=Вызвать
OkButton.toolTip=Вызвать выбранную фирму
LoginAction.text=&Вход
LoginAction.toolTip=Подключиться к серверу дилинга
WordMode.items=Мягкое слово\r\nЖёсткое слово
Phrases.items=Здравствуйте\r\nСпасибо
Blotter.header=Время\nФирма\nТема
Pages.tabs=Переговоры\nБлоттер
Frame.OkButton.toolTip=Через фрейм

[TTestFrame]
OkButton.text=Применить
)";

class LocalizedWindow : public TProcessTranslatorTest {
protected:
    // Writes both sources, then makes the process-wide translator a file translator over them in
    // English before each test builds its form.
    void SetUp() override
    {
        TProcessTranslatorTest::SetUp();
        fFolder.Add(QStringLiteral("english.window.lng"), QString::fromUtf8(kEnglish));
        fFolder.Add(QStringLiteral("russian.window.lng"), QString::fromUtf8(kRussian));
        UseFolder(fFolder, QStringLiteral("English"));
    }

    static QString Header(const QTableWidget* table, int column)
    {
        // Reads the header from the model, because the form creates no header items for the
        // columns.
        return table->model()->headerData(column, Qt::Horizontal).toString();
    }

    TSourceFolder fFolder;
};

TEST_F(LocalizedWindow, CaptionsAndHintsFollowTheLanguage)
{
    TTestForm form;
    form.show();

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dealing"));
    EXPECT_EQ(form.fLabel->text(), QStringLiteral("Counterparty"));
    EXPECT_EQ(form.fSearch->placeholderText(), QStringLiteral("Find a firm"));
    EXPECT_EQ(form.fOk->text(), QStringLiteral("Call"));
    EXPECT_EQ(form.fOk->toolTip(), QStringLiteral("Call the selected firm"));
    EXPECT_EQ(form.fLoginAction->text(), QStringLiteral("&Login"));
    EXPECT_EQ(form.fLoginAction->toolTip(), QStringLiteral("Log on to the dealing server"));
    EXPECT_EQ(form.fWordMode->count(), 2);
    EXPECT_EQ(form.fWordMode->itemText(1), QStringLiteral("Hard word"));
    ASSERT_EQ(form.fPhrases->count(), 2); // filled from the source alone
    EXPECT_EQ(form.fPhrases->item(0)->text(), QStringLiteral("Hello"));
    EXPECT_EQ(Header(form.fBlotter, 0), QStringLiteral("Time"));
    EXPECT_EQ(Header(form.fBlotter, 2), QStringLiteral("Talk subject"));
    EXPECT_EQ(form.fPages->tabText(0), QStringLiteral("Talk"));
    EXPECT_EQ(form.fPages->tabText(1), QStringLiteral("Blotter"));
    EXPECT_EQ(form.fFrame->fOk->text(), QStringLiteral("Apply changes"));
    EXPECT_EQ(form.fFrame->fOk->toolTip(), QStringLiteral("Set through the frame"));
    EXPECT_EQ(form.fDialog->findChild<QPushButton*>()->text(), QString());

    // processEvents delivers the language change, so changeEvent can localise the form again
    // before the checks.
    Translator().SetLanguage(QStringLiteral("Russian"));
    QApplication::processEvents();

    EXPECT_GE(form.fLocalized, 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Дилинг"));
    EXPECT_EQ(form.fLabel->text(), QStringLiteral("Контрагент"));
    EXPECT_EQ(form.fSearch->placeholderText(), QStringLiteral("Найти фирму"));
    EXPECT_EQ(form.fOk->text(), QStringLiteral("Вызвать"));
    EXPECT_EQ(form.fOk->toolTip(), QStringLiteral("Вызвать выбранную фирму"));
    EXPECT_EQ(form.fLoginAction->text(), QStringLiteral("&Вход"));
    EXPECT_EQ(form.fLoginAction->toolTip(), QStringLiteral("Подключиться к серверу дилинга"));
    EXPECT_EQ(form.fWordMode->itemText(0), QStringLiteral("Мягкое слово"));
    EXPECT_EQ(form.fWordMode->count(), 2);
    EXPECT_EQ(form.fPhrases->item(1)->text(), QStringLiteral("Спасибо"));
    EXPECT_EQ(Header(form.fBlotter, 2), QStringLiteral("Тема"));
    EXPECT_EQ(form.fPages->tabText(1), QStringLiteral("Блоттер"));
    // The frame's base section applies; no derived section in Russian.
    EXPECT_EQ(form.fFrame->fOk->text(), QStringLiteral("Применить"));
    EXPECT_EQ(form.fFrame->fOk->toolTip(), QStringLiteral("Через фрейм"));
}

// Localising a frame by itself must stop at its root class: the [QWidget] section added here is
// ignored for the frame, yet used for a plain QWidget. Update makes the translator load the new
// file.
TEST_F(LocalizedWindow, AFrameAloneStopsAtItsRootClass)
{
    fFolder.Add(QStringLiteral("english.base.lng"), QStringLiteral("[QWidget]\ntoolTip=from QWidget\n"));
    Translator().Update();
    TTestDerivedFrame frame(nullptr);
    LocalizeControls(&frame);
    EXPECT_EQ(frame.fOk->text(), QStringLiteral("Apply changes"));
    EXPECT_EQ(frame.toolTip(), QString());

    QWidget plain;
    LocalizeControls(&plain);
    EXPECT_EQ(plain.toolTip(), QStringLiteral("from QWidget"));
}

} // namespace

#include "window_test.moc"
