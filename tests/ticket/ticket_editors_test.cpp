// The shared editors of the ticket frames on their own, driven by keys: amount keys and refusals,
// the empty state of the date editor, code boxes, the securities lookup.
#include "frame_fixture.h"
#include "locale_scope.h"
#include "print_qstring.h"

#include "ticket/ticket_amount_edit.h"
#include "ticket/ticket_combo_box.h"
#include "ticket/ticket_date_edit.h"
#include "ticket/ticket_security_lookup.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Turns UTF-8 text into a QString.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Editors in a shown, active window, with a second field to leave to.
class Editors : public ::testing::TestWithParam<bool> {
protected:
    // Every test starts in its locale with a fresh, empty window. TearDown destroys the window
    // before putting the old locale back.
    void SetUp() override
    {
        fLocale = std::make_unique<TLocaleScope>(GetParam() ? TLocaleScope::Russian() : TLocaleScope::English());
        NewWindow();
    }

    // Replacing fWindow deletes the previous window and its widgets. The layout belongs to the new
    // window, so fLayout needs no cleanup of its own.
    void NewWindow()
    {
        fWindow = std::make_unique<QWidget>();
        fLayout = new QVBoxLayout(fWindow.get());
    }
    void TearDown() override
    {
        fWindow.reset();
        fLocale.reset();
    }

    // Adding the widget to the layout reparents it to the window, so it is deleted with the
    // window. It is returned for the test to use.
    template <class T>
    T* Add(T* widget)
    {
        fLayout->addWidget(widget);
        return widget;
    }

    // Call this after every Add, since the extra line edit has to come last. A failed ASSERT here
    // returns only from this helper, not from the test.
    void Show()
    {
        fLayout->addWidget(new QLineEdit);
        fWindow->show();
        QApplication::setActiveWindow(fWindow.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(fWindow.get()));
    }

    // Focus, the keys, no Tab.
    static void Press(QWidget* target, const QString& keys)
    {
        // TFrameFixture::Keys is static, so no frame fixture has to exist.
        target->setFocus();
        TFrameFixture::Keys(target, keys);
    }

    std::unique_ptr<TLocaleScope> fLocale;
    std::unique_ptr<QWidget> fWindow;
    QVBoxLayout* fLayout = nullptr;
};

struct TKeyCase {
    const char* Editor; // value, swap, qty, rate
    const char* Keys;
    const char* Text; // English form of the text in the field before leaving it
};

// swap has six decimals and keeps a leading minus, qty has no decimals, and rate has four with the
// ,0.00## pattern. Any other kind gives a two-decimal value editor.
TcxCurrencyEdit* MakeEditor(const char* kind)
{
    const QString k = QString::fromLatin1(kind);
    if (k == u"swap")
        return new TcxCurrencyEdit(6, QString(), true);
    if (k == u"qty")
        return new TcxCurrencyEdit(0, QString(), false);
    if (k == u"rate")
        return new TcxCurrencyEdit(4, QStringLiteral(",0.00##"), false);
    return new TcxCurrencyEdit(2, QString(), false);
}

TEST_P(Editors, AmountKeys)
{
    // A minus counts only at the start of a swap field. Comma, slash, б and ю act as the decimal
    // point, and a second one is dropped; a quantity drops them all. M and ь multiply by a
    // million, K and л by a thousand, р by a hundred, and K on an empty field gives 000. Other
    // characters are dropped and spaces stay. Input stops at 24 characters, and a multiplier that
    // would pass that limit is refused.
    const TKeyCase cases[] = {
        {"value", "-5", "5"},        {"swap", "-5", "-5"},         {"swap", "5-", "5"},
        {"value", "1.5", "1.5"},     {"value", "1,5", "1.5"},      {"value", "1/5", "1.5"},
        {"value", "1б5", "1.5"},     {"value", "1ю5", "1.5"},      {"value", "1.5.", "1.5"},
        {"qty", "1.5", "15"},        {"qty", "1,5/б", "15"},       {"qty", "2ю", "2"},
        {"value", "15M", "15000000"}, {"value", "1.5K", "1500"},   {"value", "K", "000"},
        {"value", "2л", "2000"},     {"value", "3р", "300"},       {"value", "1ь", "1000000"},
        {"value", "12x!a", "12"},    {"value", "1 000 000", "1 000 000"},
        {"value", "123456789012345678901234", "123456789012345678901234"},
        {"value", "1234567890123456789012345", "123456789012345678901234"},
        {"value", "12345678901234567890M", "12345678901234567890"},
    };
    for (const TKeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.Editor) + " " + c.Keys);
        // A fresh window for each case, so no text or focus carries over.
        NewWindow();
        TcxCurrencyEdit* edit = Add(MakeEditor(c.Editor));
        Show();
        Press(edit, S(c.Keys));
        EXPECT_EQ(edit->text(), Num(S(c.Text)));
    }
}

TEST_P(Editors, LeavingAnAmountFieldFormatsIt)
{
    TcxCurrencyEdit* value = Add(MakeEditor("value"));
    TcxCurrencyEdit* rate = Add(MakeEditor("rate"));
    Show();
    Press(value, S("1500000"));
    // Tab leaves the field, which groups the value and pads it to two decimals, while GetTextValue
    // gives the plain form. The rate is rounded to its four decimals: 5.123456 → 5.1235.
    QTest::keyClick(value, Qt::Key_Tab);
    EXPECT_EQ(value->text(), Num(S("1,500,000.00")));
    EXPECT_EQ(value->GetTextValue(), S("1500000.00"));
    Press(rate, S("5.123456"));
    QTest::keyClick(rate, Qt::Key_Tab);
    EXPECT_EQ(rate->text(), Num(S("5.1235")));
    // Spaces of any kind group digits.
    value->setText(S("2 500\u00A0000\u202F000"));
    TDecimal read;
    ASSERT_TRUE(value->GetBcdValue(read));
    EXPECT_EQ(read.ToString(), S("2500000000"));
    // A number grouped beyond 24 characters can still be corrected, but not lengthened.
    value->SetTextValue(S("123456789012345678901"));
    const QString grouped = value->text();
    ASSERT_GT(grouped.size(), 24);
    value->setFocus();
    value->end(false);
    QTest::keyClick(value, Qt::Key_1);
    EXPECT_EQ(value->text(), grouped);
    QTest::keyClick(value, Qt::Key_Backspace);
    EXPECT_EQ(value->text(), grouped.chopped(1));
    // A reformat that keeps the number is no change of it.
    value->setText(S("42"));
    QSignalSpy changed(value, &TcxCurrencyEdit::ValueChanged);
    // The spy, attached before the call, counts no ValueChanged while 42 is redrawn as 42.00.
    value->PrepareEditValue();
    EXPECT_EQ(value->text(), Num(S("42.00")));
    EXPECT_EQ(changed.count(), 0);
}

// A paste is refused whole when any of it cannot go into the field.
TEST_P(Editors, PastesAreTakenWholeOrNotAtAll)
{
    TcxCurrencyEdit* value = Add(MakeEditor("value"));
    Show();
    value->setFocus();
    // Tabs, line breaks, 30 digits and letters each get the whole paste dropped, and the field is
    // cleared before each try. A grouped number pastes whole and reads back without its spaces.
    for (const char* bad : {"12\t34", "12\n34", "123456789012345678901234567890", "12abc"}) {
        QApplication::clipboard()->setText(S(bad));
        value->clear();
        QTest::keyClick(value, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(value->text(), QString()) << bad;
    }
    QApplication::clipboard()->setText(S("1 234 567"));
    QTest::keyClick(value, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value->GetTextValue(), S("1234567"));
}

TEST_P(Editors, TheDateEditorCanBeEmpty)
{
    // A new date editor holds no date: GetDateValue fails and the text value is empty.
    auto* date = Add(new TcxDateEdit);
    Show();
    QDate value;
    EXPECT_FALSE(date->GetDateValue(value));
    EXPECT_EQ(date->GetTextValue(), QString());
    date->SetTextValue(S("2024-03-15"));
    EXPECT_EQ(date->text(), DateText(QDate(2024, 3, 15)));
    EXPECT_EQ(date->GetTextValue(), S("2024-03-15"));
    // Text that is no date goes back to the last date on leaving; letters are refused.
    Press(date, QString());
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    TFrameFixture::Keys(date, S("31x"));
    EXPECT_EQ(date->text(), S("31"));
    EXPECT_EQ(date->GetTextValue(), QString());
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(date->GetTextValue(), S("2024-03-15"));
    // Out of the years the editor shows, and impossible days.
    for (const char* bad : {"2024-02-30", "10000-01-01", "0000-01-01"}) {
        date->SetTextValue(S(bad));
        EXPECT_EQ(date->text(), QString()) << bad;
        EXPECT_EQ(date->GetTextValue(), S(bad)) << "kept for the ticket until written";
    }
    date->SetDate(QDate(2024, 1, 2));
    // The pop-up's Clear empties the field as the dealer's edit.
    QSignalSpy edited(date, &TcxDateEdit::EditingStarted);
    date->ShowPopup();
    auto* clear = date->findChild<QPushButton*>(S("ClearButton"));
    ASSERT_TRUE(clear);
    clear->click();
    EXPECT_EQ(date->text(), QString());
    EXPECT_EQ(date->GetTextValue(), QString());
    EXPECT_GT(edited.count(), 0);
    date->ShowPopup();
    date->findChild<QPushButton*>(S("TodayButton"))->click();
    EXPECT_EQ(date->Date(), QDate::currentDate());
}

TEST_P(Editors, CodeBoxesTakeUpperCaseLettersAndSlash)
{
    // The box gets one item and is cleared, so typing starts empty. Lower case is raised, while
    // digits, dashes, Cyrillic letters and spaces are dropped. A paste is raised too, but one
    // holding a tab is refused whole.
    auto* pair = Add(new TTicketComboBox(TTicketComboBox::kCodes));
    pair->AddItem(S("USD/RUB"));
    pair->ClearValue();
    Show();
    Press(pair->lineEdit(), S("usd/ru1b-ы "));
    EXPECT_EQ(pair->Text(), S("USD/RUB"));
    QApplication::clipboard()->setText(S("eur/usd"));
    pair->lineEdit()->clear();
    QTest::keyClick(pair->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pair->Text(), S("EUR/USD"));
    QApplication::clipboard()->setText(S("EUR\tUSD"));
    pair->lineEdit()->clear();
    QTest::keyClick(pair->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pair->Text(), QString());
}

TEST_P(Editors, FixedListsHoldNoSelection)
{
    auto* base = Add(new TTicketComboBox(TTicketComboBox::kFixedList));
    for (const char* code : {"ACTUAL", "365", "366", "360"})
        base->AddItem(S(code));
    Show();
    // No selection after filling, nor after SetText with 364, which is not in the list but still
    // stays as the text. A typed listed value is taken, and Delete empties the box.
    EXPECT_FALSE(base->HasSelection());
    base->SetText(S("364"));
    EXPECT_FALSE(base->HasSelection());
    EXPECT_EQ(base->Text(), S("364"));
    Press(base, S("360"));
    EXPECT_EQ(base->Text(), S("360"));
    QTest::keyClick(base, Qt::Key_Delete);
    EXPECT_FALSE(base->HasSelection());
    EXPECT_EQ(base->Text(), QString());
}

TEST_P(Editors, SecuritiesAreFoundAnywhereInTheirTexts)
{
    // Six named columns; every row fills the last three with the same values.
    QStandardItemModel securities(0, 6);
    securities.setHorizontalHeaderLabels({S("SECURITYID"), S("NAME"), S("SHORTNAME"), S("SECTYPE"),
                                          S("PREVWAPRICE"), S("ACCINT")});
    auto* lookup = Add(new TSecurityLookupEdit);
    Show();
    // Before the securities file arrives any code can be typed.
    Press(lookup, S("XS0001"));
    EXPECT_EQ(lookup->text(), S("XS0001"));
    EXPECT_EQ(lookup->OfferedCount(), 0);
    const char* rows[][3] = {{"SU26238RMFS4", "ОФЗ-ПД 26238", "ОФЗ 26238"},
                             {"RU000A0JX0J2", "Газпром капитал 2", "ГазКап2"},
                             {"SU26240RMFS0", "ОФЗ-ПД 26240", "ОФЗ 26240"}};
    for (const auto& row : rows) {
        QList<QStandardItem*> items;
        for (const char* text : {row[0], row[1], row[2], "bond", "100", "1.5"})
            items.append(new QStandardItem(S(text)));
        securities.appendRow(items);
    }
    SetTicketSecuritiesModel(&securities);
    lookup->clear();
    // 262 matches two rows, and the 40 typed after it narrows them to one, which Down and Return
    // pick from the pop-up. The lower-case Cyrillic search finds a name written with a capital, so
    // case does not matter.
    TFrameFixture::Keys(lookup, S("262"));
    EXPECT_EQ(lookup->OfferedCount(), 2);
    TFrameFixture::Keys(lookup, S("40"));
    EXPECT_EQ(lookup->OfferedCount(), 1);
    EXPECT_TRUE(lookup->PopupView()->isVisible());
    QTest::keyClick(lookup->PopupView(), Qt::Key_Down);
    QTest::keyClick(lookup->PopupView(), Qt::Key_Return);
    EXPECT_EQ(lookup->text(), S("SU26240RMFS0"));
    lookup->clear();
    TFrameFixture::Keys(lookup, S("газ"));
    EXPECT_EQ(lookup->OfferedCount(), 1);
    // The model lives on this test's stack, so it is detached from the lookup setting before the
    // test ends.
    SetTicketSecuritiesModel(nullptr);
}

// The name generator turns the bool parameter into Russian or English.
INSTANTIATE_TEST_SUITE_P(Locales, Editors, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Russian" : "English");
                         });

} // namespace
