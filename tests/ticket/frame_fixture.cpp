/*
 * Builds and drives the ticket-frame fixture, plus text helpers for locale-aware keys and
 * expectations. The constructor places a TTicketFrame in a shown, active window, initialises it
 * and attaches a fresh ticket with the fake holder. It then clears the holder's record, so setup
 * notices do not count. Tests reach fields by object name and send real key events to them, so the
 * frame's own handlers run. Num, DateText, Expected and KeysOf turn English-written numbers and
 * "@ISO" dates into the current default locale's form.
 */
#include "frame_fixture.h"

#include "i18n/translate.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Only true entries count. For example, Changes {true, false, true} gives 2.
int TFakeHolder::EditingNotices() const
{
    int count = 0;
    for (bool change : Changes)
        count += change ? 1 : 0;
    return count;
}

void UseLanguage(const QString& language)
{
    TDalorTranslator::SetTranslatorClass<TDalorResourceTranslator>();
    FreeTranslator();
    Translator().SetLanguage(language);
}

TFrameFixture::TFrameFixture()
{
    fWindow = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(fWindow.get());
    fFrame = new TTicketFrame(fWindow.get());
    layout->addWidget(fFrame);
    fFrame->Init();
    fTicket = std::make_unique<TKoviChatTicket>(true, &fRequisites);
    fFrame->SetTicket(fTicket.get(), &fHolder);
    fWindow->resize(380, 900);
    fWindow->show();
    // Key clicks go to the focused widget, and focus only works reliably in the active window. The
    // wait makes sure the window is active before any test types.
    QApplication::setActiveWindow(fWindow.get());
    fWindow->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(fWindow.get()));
    fHolder.Changes.clear();
}

TFrameFixture::~TFrameFixture()
{
    // Members are destroyed after this body runs. fHolder and fTicket die before fWindow, which
    // still owns the frame, so the frame is detached first.
    fFrame->SetTicket(nullptr, nullptr);
}

void TFrameFixture::ChooseDealType(TDealType DealType)
{
    auto* box = fFrame->findChild<QComboBox*>(QStringLiteral("DealTypeComboBox"));
    box->setFocus();
    const int target = box->findData(int(DealType));
    // The box moves one arrow press at a time, for at most 10 presses. If the type is not in the
    // list, findData gives -1, Up is pressed 10 times, and the assert reports the mismatch.
    for (int guard = 0; box->currentIndex() != target && guard < 10; ++guard)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->currentIndex(), target);
}

QWidget* TFrameFixture::Field(const char* Name) const
{
    QWidget* field = fFrame->findChild<QWidget*>(QLatin1String(Name));
    // EXPECT rather than ASSERT reports the missing name and returns null. Callers then decide
    // whether to go on.
    EXPECT_TRUE(field) << Name;
    return field;
}

QString TFrameFixture::Text(const char* Name) const
{
    QWidget* field = Field(Name);
    if (auto* box = qobject_cast<QComboBox*>(field))
        return box->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit->text();
    return QString();
}

QWidget* TFrameFixture::KeyTarget(QWidget* Field)
{
    if (auto* box = qobject_cast<QComboBox*>(Field))
        return box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box;
    return Field;
}

void TFrameFixture::Keys(QWidget* Target, const QString& Keys)
{
    for (QChar c : Keys) {
        if (c == u'\t') {
            QTest::keyClick(Target, Qt::Key_Tab);
        } else if (c.unicode() < 128) {
            QTest::keyClick(Target, char(c.unicode()));
        } else {
            // QTest types ASCII only; a key of the Russian layout arrives as its character.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Target, &release);
        }
    }
}

void TFrameFixture::Type(const char* Name, const QString& Text)
{
    QWidget* target = KeyTarget(Field(Name));
    target->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(target->hasFocus()) << Name;
    // Ctrl+A selects the current text, so the typed keys replace it rather than append. Only line
    // edits get this.
    if (qobject_cast<QLineEdit*>(target))
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    Keys(target, KeysOf(Text));
    // The closing Tab leaves the field, so any handling done on leaving the field runs before the
    // next step.
    QTest::keyClick(target, Qt::Key_Tab);
}

QString Num(const QString& english)
{
    const QLocale locale;
    QString result;
    for (QChar c : english) {
        // In a Russian locale, "92,500,000.00" gets the locale's group separator for each comma
        // and a decimal comma for the point.
        if (c == u',')
            result += locale.groupSeparator();
        else if (c == u'.')
            result += locale.decimalPoint();
        else
            result += c;
    }
    return result;
}

QString DateText(const QDate& date)
{
    return QLocale().toString(date, TcxDateEdit::DisplayFormat());
}

QString Expected(const QString& text)
{
    // "@2024-03-31" is parsed as an ISO date and shown in the date editors' display format.
    if (text.startsWith(u'@'))
        return DateText(QDate::fromString(text.mid(1), Qt::ISODate));
    for (QChar c : text) {
        // Any other character keeps the text as it is. So "ACTUAL" or "XAU/USD" are compared
        // literally, while "-0.25" goes through Num.
        if (!(c.isDigit() || c == u',' || c == u'.' || c == u'-'))
            return text;
    }
    return Num(text);
}

QString KeysOf(const QString& text)
{
    // Numbers stay in English form as keys. Only "@" dates are rewritten into the locale's date
    // text.
    return text.startsWith(u'@') ? DateText(QDate::fromString(text.mid(1), Qt::ISODate)) : text;
}
