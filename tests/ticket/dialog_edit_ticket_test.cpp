// The edit-ticket dialog on a manager that knows three firms and a few trades, without a server:
// its modes by the trade's status, what counts as a change, the questions before closing (answered
// by TModalAnswer), the two counterparty boxes under the dealer's keys, and talks and firms that
// go away while it is open.
#include "frame_fixture.h"
#include "print_qstring.h"

#include "core/firm.h"
#include "core/manager.h"
#include "core/talk.h"
#include "core/trade.h"
#include "protocol/data_bodies_trades.h"
#include "support/modal_answer.h"
#include "support/sample_deal.h"
#include "ticket/dialog_edit_ticket.h"
#include "ticket/frame_ticket.h"
#include "ticket/ticket.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EditTicketDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseLanguage(QStringLiteral("English"));
        AddFirm(0, "VOLGA", "VOLGACB", "Volga Credit Bank");
        AddFirm(1, "URAL", "URALBK", "Ural Bank");
        // the currency broker of the production system: its confirmed FX deals are orders
        AddFirm(2, "KOVI", "KOVI CURR", "KOVI Currency Broker");
    }
    void TearDown() override { Dialog.reset(); }

    void AddFirm(int index, const char* id, const char* shortName, const char* name)
    {
        Manager.FirmsList().Put(QLatin1String(id), index,
                                std::make_unique<TKoviChatFirm>(&Manager, index, QLatin1String(id),
                                                                QLatin1String(shortName), QLatin1String(name)));
    }
    // A trade of the manager with the status letter, an FX ticket, with VOLGA or the talk's firm.
    TKoviChatTrade* Trade(int no, char status, TKoviChatTalk* talk = nullptr)
    {
        TKoviChatTrade* trade = Manager.FindOrAddTrade(no);
        TCMTradeTable record;
        record.TradeNo = no;
        record.Status = status;
        record.TradeDate = QDateTime(QDate(2024, 3, 15), QTime(11, 30));
        record.TalkNo = talk ? talk->TalkID() : 0;
        TKoviChatFirm* cp = talk && talk->CpFirm() ? talk->CpFirm() : Manager.FindFirm(QStringLiteral("VOLGA"));
        record.CpFirmID = cp->FirmID();
        record.CpFirmShort = cp->ShortName();
        record.CpFirmName = cp->FirmName();
        trade->SetFromRecord(record, nullptr, cp);
        trade->SetTalk(talk ? talk->TalkID() : 0, talk);
        FillSampleFxTerms(*trade->Ticket());
        trade->SetHasTicket(true);
        return trade;
    }
    // A finished talk with the broker, both sides agreed on an FX deal: it goes for execution.
    TKoviChatTalk* QuroTalk()
    {
        Talk = std::make_unique<TKoviChatTalk>(&Manager, false);
        Talk->SetTalkID(4711);
        Talk->SetState(tsIsFinished);
        Talk->SetCpFirm(Manager.FindFirm(QStringLiteral("KOVI")));
        Talk->SetConfirmationStatus(TConfirmationStatus{ctWeAgreed, ctTheyAgreed});
        FillSampleFxTerms(*Talk->Ticket());
        return Talk.get();
    }

    // The dialog for a trade (its ticket and the trade), shown and active.
    void OpenTrade(TKoviChatTrade* trade)
    {
        Dialog = std::make_unique<TEditTicketDlg>(nullptr, &Manager);
        Dialog->SetTicket(trade->Ticket());
        Dialog->SetTrade(trade);
        Show();
    }
    void OpenNew()
    {
        Dialog = std::make_unique<TEditTicketDlg>(nullptr, &Manager);
        Show();
    }
    void Show()
    {
        Dialog->show();
        QApplication::setActiveWindow(Dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
        Dialog->UpdateControls();
    }

    template <class T = QWidget>
    T* Child(const char* name) const
    {
        T* child = Dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QPushButton* Ok() const { return Child<QPushButton>("OkBtn"); }
    QComboBox* ShortBox() const { return Child<QComboBox>("CpFirmShortList"); }
    QComboBox* NameBox() const { return Child<QComboBox>("CpFirmNameList"); }
    // Types into a field of the ticket frame or a line of the dialog.
    void TypeInto(const char* name, const QString& keys)
    {
        QWidget* field = Child(name);
        QWidget* target = TFrameFixture::KeyTarget(field);
        target->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->selectAll();
        QTest::keyClicks(target, keys);
        Dialog->UpdateControls();
    }
    // Presses a button; the question that follows, if any, gets `answer`.
    bool Press(QPushButton* button, const char* answer = nullptr)
    {
        const size_t seen = Answers.Seen().size();
        if (answer)
            Answers.Then(TModalAnswer::Press(QLatin1String(answer)));
        QTest::mouseClick(button, Qt::LeftButton);
        TModalAnswer::WaitFor([&] { return Answers.Pending() == 0; }, 2000);
        return Answers.Seen().size() > seen;
    }

    TKoviChatManager Manager;
    std::unique_ptr<TKoviChatTalk> Talk;
    std::unique_ptr<TEditTicketDlg> Dialog;
    TModalAnswer Answers;
};

// What a trade's status makes of the dialog: caption, the OK button, the radio buttons, the
// execution note and whether the negotiated fields and the private comment are open.
TEST_F(EditTicketDialog, TheTradeStatusChoosesTheMode)
{
    struct TCase {
        const char* Name;
        char Status; // 0: a new ticket, no trade
        bool Quro;
        const char* Title;
        bool OkVisible, OkEnabled;
        const char* Checked;
        bool ExtractedVisible, NoteVisible, FieldsEnabled, CommentEnabled;
    };
    const TCase cases[] = {
        {"new", 0, false, "Create Ticket", true, false, "rbExtracted", true, false, true, true},
        {"extracted", 'E', false, "Edit Ticket (Trade # 7)", true, false, "rbExtracted", true, false, true, true},
        {"confirmed", 'F', false, "View Ticket (Trade # 7)", false, false, "rbConfirmed", true, false, false, false},
        {"cancelled", 'C', false, "View Ticket (Trade # 7)", false, false, "rbCancelled", true, false, false, false},
        {"matched", 'M', false, "View Ticket (Trade # 7)", false, false, "rbConfirmed", true, false, false, false},
        // routed for execution: Confirmed is the only choice, already made; the comment stays open
        {"for execution", 'E', true, "Edit Ticket (Trade # 7)", true, true, "rbConfirmed", false, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Status == 0)
            OpenNew();
        else
            OpenTrade(Trade(7, c.Status, c.Quro ? QuroTalk() : nullptr));
        EXPECT_EQ(Dialog->windowTitle(), QLatin1String(c.Title));
        EXPECT_EQ(Ok()->isVisible(), c.OkVisible);
        EXPECT_EQ(Ok()->isEnabled(), c.OkEnabled);
        EXPECT_EQ(Ok()->text(), QLatin1String(!c.OkVisible ? "Close" : c.Status == 0 ? "Create Ticket" : "Save Changes"));
        EXPECT_TRUE(Child<QRadioButton>(c.Checked)->isChecked());
        EXPECT_EQ(Child("rbExtracted")->isVisible(), c.ExtractedVisible);
        EXPECT_EQ(Child("QuroStatusText")->isVisible(), c.NoteVisible);
        EXPECT_EQ(Child("DealTypeComboBox")->isEnabled(), c.FieldsEnabled);
        EXPECT_EQ(Child("Comment1Edit")->isEnabled(), c.FieldsEnabled);
        if (c.Status != 0) {
            EXPECT_EQ(Child("FxRateMaskEdit")->isEnabled(), c.FieldsEnabled);
        }
        EXPECT_EQ(Child("PrivateComMemo")->isEnabled(), c.CommentEnabled);
        EXPECT_EQ(Child("rbConfirmed")->isEnabled(), c.OkVisible);
        // the counterparty of a trade is the trade's
        EXPECT_EQ(ShortBox()->isEnabled(), c.Status == 0);
        if (c.Status != 0) {
            EXPECT_EQ(ShortBox()->currentText(), QLatin1String(c.Quro ? "KOVI CURR" : "VOLGACB"));
            EXPECT_EQ(Dialog->Status(), TradeStatusFromLetter(c.Status));
            EXPECT_EQ(Dialog->TradeNo(), 7);
        }
        Dialog.reset();
        Talk.reset();
    }
}

// An extracted trade opens unchanged: OK waits for the first change, whatever it is.
TEST_F(EditTicketDialog, AnExtractedTradeEnablesOkOnlyAfterAChange)
{
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a negotiated field", [&] { TypeInto("FxRateMaskEdit", QStringLiteral("92.75")); }},
        {"a comment", [&] { TypeInto("Comment1Edit", QStringLiteral("by phone")); }},
        {"the private comment", [&] { TypeInto("PrivateComMemo", QStringLiteral("check limits")); }},
        {"a radio button", [&] { QTest::mouseClick(Child("rbCancelled"), Qt::LeftButton); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        OpenTrade(Trade(7, 'E'));
        QTest::qWait(20); // idle passes change nothing
        ASSERT_FALSE(Ok()->isEnabled());
        change();
        Dialog->UpdateControls();
        EXPECT_TRUE(Ok()->isEnabled());
        Dialog.reset();
    }
}

// The questions before the dialog closes; No keeps it open with everything as it was.
TEST_F(EditTicketDialog, ClosingAsksAsTheChoiceRequires)
{
    struct TCase {
        const char* Name;
        const char* Radio; // checked before OK; null: Close after an edit of the rate
        bool Complete;     // the ticket's significant fields all filled
        bool Quro;
        const char* Title;
        const char* Text;
    };
    const TCase cases[] = {
        {"confirm", "rbConfirmed", true, false, "Are you sure to confirm the ticket?",
         "You won't be able to edit the ticket later, it will be sent to back-office for processing."},
        {"confirm incomplete", "rbConfirmed", false, false, "Are you sure to confirm the ticket?",
         "Not all significant fields are specified. Confirm the deal?\r\n\r\nYou won't be able to edit the ticket "
         "later, it will be sent to back-office for processing."},
        {"confirm an order", "rbConfirmed", true, true, "Are you sure to confirm the ticket?",
         "You won't be able to edit the ticket later, it will be sent to Kovi Exchange for execution."},
        {"cancel", "rbCancelled", true, false, "Are you sure to cancel the ticket?",
         "You won't be able to edit the ticket later."},
        {"close after an edit", nullptr, true, false, "Are you sure to drop the changes?",
         "All changes made to the ticket would be lost."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKoviChatTrade* trade = Trade(7, 'E', c.Quro ? QuroTalk() : nullptr);
        if (!c.Complete)
            trade->Ticket()->SetItemValue(tiRate, QString());
        OpenTrade(trade);
        if (c.Radio)
            QTest::mouseClick(Child(c.Radio), Qt::LeftButton);
        else
            TypeInto("FxRateMaskEdit", QStringLiteral("92.75"));
        Dialog->UpdateControls();
        QPushButton* button = c.Radio ? Ok() : Child<QPushButton>("CloseBtn");
        for (const char* answer : {"No", "Yes"}) {
            SCOPED_TRACE(answer);
            Answers.Clear();
            ASSERT_TRUE(Press(button, answer)) << "no question";
            EXPECT_EQ(Answers.Seen().back().Title, QLatin1String(c.Title));
            EXPECT_EQ(Answers.Seen().back().Text, QLatin1String(c.Text));
            const bool yes = QLatin1String(answer) == QLatin1String("Yes");
            EXPECT_EQ(Dialog->isVisible(), !yes);
        }
        EXPECT_EQ(Dialog->result(), c.Radio ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(Dialog->Status(), c.Radio == nullptr                          ? trExtracted
                                    : QLatin1String(c.Radio) == "rbConfirmed" ? trConfirmed
                                                                                : trCancelled);
        Dialog.reset();
        Talk.reset();
    }
}

// Nothing changed, nothing asked: Close and a plain Extracted OK just close, and OK is what reads
// the dealer's edits into the ticket the window sends.
TEST_F(EditTicketDialog, OkWithoutQuestionHandsOverTheEditedTicket)
{
    OpenTrade(Trade(7, 'E'));
    EXPECT_FALSE(Press(Child<QPushButton>("CloseBtn")));
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->Status(), trExtracted);

    OpenTrade(Trade(8, 'E'));
    TypeInto("Comment1Edit", QStringLiteral("by phone"));
    EXPECT_FALSE(Press(Ok()));
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Dialog->Status(), trExtracted);
    EXPECT_EQ(Dialog->Ticket()->ItemValue(tiCom1), QStringLiteral("by phone"));
    EXPECT_EQ(Dialog->Ticket()->ItemValue(tiRate), QStringLiteral("92.5"));
    EXPECT_EQ(Dialog->CpFirm(), Manager.FindFirm(QStringLiteral("VOLGA")));
    EXPECT_EQ(Dialog->TradeDate(), QDateTime(QDate(2024, 3, 15), QTime(11, 30)));
}

// The two counterparty boxes of a new ticket follow each other by firm; text the dealer typed
// into one survives his typing into the other, and is replaced only when he leaves that box for
// a firm of the list.
TEST_F(EditTicketDialog, TheCounterpartyBoxesFollowEachOtherWithoutEatingTypedText)
{
    OpenNew();
    ASSERT_TRUE(ShortBox()->isEnabled());

    // An unknown firm: the name typed first stays through the code and after leaving its box.
    TypeInto("CpFirmNameList", QStringLiteral("Acme Bank"));
    TypeInto("CpFirmShortList", QStringLiteral("ACME"));
    EXPECT_EQ(NameBox()->currentText(), QStringLiteral("Acme Bank"));
    QTest::keyClick(ShortBox()->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(NameBox()->currentText(), QStringLiteral("Acme Bank"));
    EXPECT_EQ(Dialog->CpFirm(), nullptr);
    EXPECT_EQ(Dialog->CpFirmShort(), QStringLiteral("ACME"));
    EXPECT_EQ(Dialog->CpFirmName(), QStringLiteral("Acme Bank"));

    // A known code typed over it: the typed name goes only when the code's box is left.
    TypeInto("CpFirmShortList", QStringLiteral("uralbk"));
    EXPECT_EQ(NameBox()->currentText(), QStringLiteral("Acme Bank"));
    QTest::keyClick(ShortBox()->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(NameBox()->currentText(), QStringLiteral("Ural Bank"));
    EXPECT_EQ(Dialog->CpFirm(), Manager.FindFirm(QStringLiteral("URAL")));
    EXPECT_TRUE(Dialog->CpFirmShort().isEmpty());

    // Chosen from the list: the other box follows at once, firm by firm.
    ShortBox()->setFocus();
    ShortBox()->showPopup();
    QAbstractItemView* list = ShortBox()->view();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(ShortBox()->currentText(), QStringLiteral("KOVI CURR"));
    EXPECT_EQ(NameBox()->currentText(), QStringLiteral("KOVI Currency Broker"));

    // A name of the list typed while the code names another firm: the code follows while typing.
    TypeInto("CpFirmNameList", QStringLiteral("Volga Credit Bank"));
    EXPECT_EQ(ShortBox()->currentText(), QStringLiteral("VOLGACB"));

    // An unknown code over a chosen firm: the firm's name stays while typing, goes on leaving.
    TypeInto("CpFirmShortList", QStringLiteral("NEWCO"));
    EXPECT_EQ(NameBox()->currentText(), QStringLiteral("Volga Credit Bank"));
    QTest::keyClick(ShortBox()->lineEdit(), Qt::Key_Tab);
    EXPECT_TRUE(NameBox()->currentText().isEmpty());
    EXPECT_EQ(Dialog->CpFirm(), nullptr);

    // OK needs both names and a deal type.
    TypeInto("CpFirmNameList", QStringLiteral("New Company"));
    EXPECT_FALSE(Ok()->isEnabled());
    TFrameFixture::KeyTarget(Child("DealTypeComboBox"))->setFocus();
    QTest::keyClick(Child("DealTypeComboBox"), Qt::Key_Down);
    Dialog->UpdateControls();
    EXPECT_TRUE(Ok()->isEnabled());
    EXPECT_TRUE(Dialog->TicketChanged());
}

// New Ticket turns a trade into a new ticket with its terms; after an edit only once the dealer
// agrees to drop it.
TEST_F(EditTicketDialog, NewTicketLeavesTheTradeBehindAfterAsking)
{
    OpenTrade(Trade(7, 'F'));
    ASSERT_TRUE(Child("NewTicketBtn")->isEnabled());
    Dialog->NewTicketBtnClick(); // unchanged: no question
    EXPECT_EQ(Answers.Seen().size(), 0u);
    Dialog->UpdateControls();
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Create Ticket"));
    EXPECT_EQ(Dialog->TradeNo(), 0);
    EXPECT_TRUE(Ok()->isVisible());
    EXPECT_TRUE(Child("FxRateMaskEdit")->isEnabled());
    EXPECT_TRUE(ShortBox()->isEnabled());
    EXPECT_EQ(ShortBox()->currentText(), QStringLiteral("VOLGACB"));
    EXPECT_EQ(Dialog->Ticket()->ItemValue(tiRate), QStringLiteral("92.5"));

    OpenTrade(Trade(8, 'E'));
    TypeInto("Comment1Edit", QStringLiteral("x"));
    for (const char* answer : {"No", "Yes"}) {
        Answers.Then(TModalAnswer::Press(QLatin1String(answer)));
        Dialog->NewTicketBtnClick();
        EXPECT_EQ(Answers.Seen().back().Title, QStringLiteral("Are you sure to drop the changes?"));
        EXPECT_EQ(Dialog->TradeNo(), QLatin1String(answer) == QLatin1String("No") ? 8 : 0);
    }
}

// The manager frees a talk and drops its firms while the dialog is open: the dialog goes on with
// what it copied and never reaches for them.
TEST_F(EditTicketDialog, ATalkAndFirmsThatGoWhileOpenAreNotTouched)
{
    QuroTalk();
    Dialog = std::make_unique<TEditTicketDlg>(nullptr, &Manager);
    Dialog->SetTicket(Talk->Ticket());
    Dialog->SetTalk(Talk.get());
    Show();
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Create Ticket (Call ID: ZU0000004711)"));
    EXPECT_EQ(Dialog->Talk(), nullptr) << "not one of the manager's talks";
    Talk.reset();
    Manager.FirmsList().Clear();
    QTest::qWait(20);
    Dialog->UpdateControls();
    EXPECT_EQ(Dialog->TalkID(), 4711);
    EXPECT_TRUE(Dialog->IsQuroExecution());
    EXPECT_EQ(Dialog->CpFirm(), nullptr);
    EXPECT_EQ(Dialog->CpFirmShort(), QStringLiteral("KOVI CURR")) << "the names stay for the capture";
    EXPECT_EQ(Dialog->CpFirmName(), QStringLiteral("KOVI Currency Broker"));
    // translated again (the captions are composed anew): the names still stand
    UseLanguage(QStringLiteral("Russian"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(Dialog->CpFirmShort(), QStringLiteral("KOVI CURR"));
    UseLanguage(QStringLiteral("English"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    Answers.Then(TModalAnswer::Press(QStringLiteral("Yes")));
    EXPECT_TRUE(Press(Ok()));
    EXPECT_EQ(Dialog->Status(), trConfirmed);
}

// The captions come from the language source in three parts.
TEST_F(EditTicketDialog, CaptionsFollowTheLanguage)
{
    UseLanguage(QStringLiteral("Russian"));
    OpenTrade(Trade(7, 'E'));
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Изменение тикета (Сделка № 7)"));
    EXPECT_EQ(Ok()->text(), QStringLiteral("Сохранить изменения"));
    EXPECT_EQ(Child<QRadioButton>("rbExtracted")->text(), QStringLiteral("Выгружен"));
    UseLanguage(QStringLiteral("English"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Edit Ticket (Trade # 7)"));
    EXPECT_EQ(Ok()->text(), QStringLiteral("Save Changes"));
}

} // namespace
