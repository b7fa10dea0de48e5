// The new-call dialog on Petrov (SEVB), logged on to the local dealing server with Smirnov (VOLGA),
// Orlov (URAL) and the broker's desk (KOVI) online: calls placed by its keys, one per firm with a
// copy of the ticket each, and a call that cannot be written in the middle of three.
#include "core/two_firms_fixture.h"

#include "i18n/localize.h"
#include "protocol/frame_codec.h"
#include "settings/settings.h"
#include "support/modal_answer.h"
#include "ticket/frame_ticket.h"
#include "ticket/ticket.h"
#include "ui/dialog_new_call.h"
#include "ui/frame_cpfirm.h"
#include "ui/kit/history_combo_box.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Adds two more dealers logged on to the same server, so calls can go to three firms at once.
struct NewCallDialog : TTwoFirms {
    TDealer Orlov;  // URAL
    TDealer Broker; // KOVI
    std::unique_ptr<TNewCallDlg> Dialog;

    void SetUp() override
    {
        TTwoFirms::SetUp();
        ASSERT_TRUE(Orlov.LogOn(Server, "ORLOV", "orlov1"));
        ASSERT_TRUE(Broker.LogOn(Server, "BROKER", "broker1"));
        // Petrov's manager must see URAL and KOVI online before the tests call them; PumpUntil
        // waits up to 5000 for both.
        ASSERT_TRUE(PumpUntil([&] { return Firm("URAL")->Online() && Firm("KOVI")->Online(); }, 5000));
    }
    void TearDown() override
    {
        // Destroys the dialog and puts the hard-word option back to true, since tests change it.
        Dialog.reset();
        SettingsInstance().VisualOptions().SetHardWordTransmission(true);
    }

    TKoviChatFirm* Firm(const char* id) { return Petrov.Manager.FindFirm(id); }

    // Shown for the firm, with the others added in multi mode.
    void Open(const char* firm, std::initializer_list<const char*> more = {})
    {
        Dialog = std::make_unique<TNewCallDlg>();
        Dialog->Init(&Petrov.Manager, firm ? Firm(firm) : nullptr, nullptr);
        Dialog->show();
        // Makes the dialog the active window so the simulated key clicks reach it.
        QApplication::setActiveWindow(Dialog.get());
        if (more.size() > 0)
            Dialog->CpFirmFrame()->AppendContact();
        for (const char* id : more)
            Dialog->CpFirmFrame()->AddFirm(Firm(id));
    }
    // Selects the whole subject before typing, so the new text replaces whatever was there, as
    // when "EUR" follows "   " in one test.
    void Subject(const QString& text)
    {
        Dialog->Tpc()->setFocus();
        Dialog->Tpc()->lineEdit()->selectAll();
        QTest::keyClicks(Dialog->Tpc()->lineEdit(), text);
    }
    void Press(Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(Dialog->Tpc()->lineEdit(), Qt::Key_Return, modifiers);
    }
    // Petrov's calls still ringing, in the order placed.
    std::vector<TKoviChatTalk*> Ringing() const
    {
        std::vector<TKoviChatTalk*> talks;
        for (const auto& talk : Petrov.Manager.ActiveTalks())
            if (talk->State() == tsCall && talk->CallDirection() == dOutgoing)
                talks.push_back(talk.get());
        return talks;
    }
};

TEST_F(NewCallDialog, ThreeFirmsGetACallEachWithTheSubjectAndACopyOfTheTicket)
{
    Open("VOLGA", {"URAL", "KOVI"});
    ASSERT_EQ(Dialog->CpFirmFrame()->GetCpFirmCount(), 3);
    // a ticket edit still in its field when Enter comes is part of the calls
    auto* dealType = Dialog->TicketFrame()->findChild<QComboBox*>("DealTypeComboBox");
    dealType->setFocus();
    // Steps the deal type down one entry at a time until it reaches the index of dtFX.
    while (dealType->currentIndex() < dealType->findData(int(dtFX)))
        QTest::keyClick(dealType, Qt::Key_Down);
    ASSERT_NE(Dialog->TicketFrame()->CurrentTypeFrame(), nullptr);
    auto* comment = Dialog->TicketFrame()->findChild<QLineEdit*>("Comment1Edit");
    comment->setFocus();
    QTest::keyClicks(comment, "value today");
    // The subject is typed with spaces around it; each call, the incoming side and the head of the
    // history all get "EUR/USD 5M", trimmed.
    Subject("  EUR/USD 5M ");
    Press(Qt::NoModifier);

    EXPECT_FALSE(Dialog->isVisible());
    // With the hard-word option at its default of true, Enter closes the dialog with
    // kHardWordResult and every call is hard.
    EXPECT_EQ(Dialog->result(), TNewCallDlg::kHardWordResult);
    const std::vector<TKoviChatTalk*> calls = Ringing();
    ASSERT_EQ(calls.size(), 3u);
    const char* firms[] = {"VOLGA", "URAL", "KOVI"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(firms[i]);
        EXPECT_EQ(calls[i]->CpFirm(), Firm(firms[i]));
        EXPECT_EQ(calls[i]->Subject(), "EUR/USD 5M");
        EXPECT_TRUE(calls[i]->HardWord());
        EXPECT_EQ(calls[i]->Ticket()->DealType(), dtFX);
        EXPECT_EQ(calls[i]->Ticket()->ItemValue(tiCom1), "value today");
        // Each call must hold its own copy of the ticket, distinct from the scratch ticket and
        // from the calls before it.
        EXPECT_NE(calls[i]->Ticket(), Dialog->ScratchTalk()->Ticket());
        for (int j = 0; j < i; ++j)
            EXPECT_NE(calls[i]->Ticket(), calls[j]->Ticket());
    }
    // Calls reach the other dealers through the server, so each one is waited for before its
    // incoming talk is checked.
    for (TDealer* dealer : {&Smirnov, &Orlov, &Broker})
        ASSERT_TRUE(PumpUntil([&] { return dealer->Incoming != nullptr; }, 5000));
    for (TDealer* dealer : {&Smirnov, &Orlov, &Broker}) {
        EXPECT_TRUE(dealer->Incoming->HardWord());
        EXPECT_EQ(dealer->Incoming->Subject(), "EUR/USD 5M");
    }
    EXPECT_EQ(Dialog->Tpc()->History().value(0), "EUR/USD 5M");
    EXPECT_EQ(Dialog->TicketFrame()->Ticket(), nullptr) << "the frame let go of the scratch ticket";
}

// Enter presses the default button, Shift+Enter the other; the default follows the option.
TEST_F(NewCallDialog, EnterAndShiftEnterCallWithTheWordTheirButtonsStandFor)
{
    struct TCase {
        bool HardIsDefault;
        Qt::KeyboardModifiers Keys;
        bool Hard;
    };
    // When hard is the default, Enter gives a hard call and Shift+Enter a soft one; when soft is
    // the default the two swap.
    const TCase cases[] = {
        {true, Qt::NoModifier, true},
        {true, Qt::ShiftModifier, false},
        {false, Qt::NoModifier, false},
        {false, Qt::ShiftModifier, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hard default " << c.HardIsDefault << ", shift " << (c.Keys != 0));
        SettingsInstance().VisualOptions().SetHardWordTransmission(c.HardIsDefault);
        // Cleared each round so PumpUntil waits for this round's call and not the one left from
        // the round before.
        Smirnov.Incoming = nullptr;
        Open("VOLGA");
        QPushButton* main = c.HardIsDefault ? Dialog->CallHardMode() : Dialog->CallSoftMode();
        QPushButton* other = c.HardIsDefault ? Dialog->CallSoftMode() : Dialog->CallHardMode();
        EXPECT_EQ(Dialog->DefaultCallButton(), main);
        EXPECT_EQ(main->text(), "Call (Enter)");
        EXPECT_EQ(other->text(), "Call (Shift+Enter)");
        Subject("RUB");
        Press(c.Keys);
        ASSERT_TRUE(PumpUntil([&] { return Smirnov.Incoming != nullptr; }, 5000));
        EXPECT_EQ(Smirnov.Incoming->HardWord(), c.Hard);
        EXPECT_EQ(Dialog->result(), c.Hard ? TNewCallDlg::kHardWordResult : TNewCallDlg::kSoftWordResult);
    }
}

TEST_F(NewCallDialog, CallWaitsForAFirmAndASubjectAndABlankSubjectKeepsTheDialogOpen)
{
    struct TCase {
        int Firms;
        const char* Subject;
        bool Allowed;
    };
    // A call needs at least one firm and a subject with a non-blank character: " EUR" passes, ""
    // and " \t " fail, and zero firms fails even with a subject.
    for (const TCase& c : {TCase{0, "EUR", false}, TCase{1, "", false}, TCase{1, " \t ", false},
                           TCase{1, " EUR", true}, TCase{3, "EUR", true}})
        EXPECT_EQ(TNewCallDlg::CanMakeCall(c.Firms, c.Subject), c.Allowed) << c.Firms << " '" << c.Subject << "'";

    // With no firm the frame is in multi mode and empty, so the call actions stay disabled and
    // Enter leaves the dialog open until AddFirm gives it VOLGA.
    Open(nullptr); // Copy Negotiation: no firm yet
    EXPECT_TRUE(Dialog->CpFirmFrame()->MultiMode());
    Subject("EUR");
    EXPECT_FALSE(Dialog->MakeCallAction()->isEnabled());
    EXPECT_FALSE(Dialog->CallHardMode()->isEnabled());
    Press(Qt::NoModifier);
    EXPECT_TRUE(Dialog->isVisible()) << "Enter does nothing without a firm";
    Dialog->CpFirmFrame()->AddFirm(Firm("VOLGA"));
    EXPECT_TRUE(Dialog->CallSoftMode()->isEnabled());

    // A subject of blanks reaching the closing (the OK path) is refused there, with the box.
    Subject("   ");
    // Focus is put in the ticket's comment so the check after done() shows that refusing the blank
    // subject moves focus back to the subject combo.
    Dialog->TicketFrame()->findChild<QLineEdit*>("Comment1Edit")->setFocus();
    // Answers the next message box by pressing Close and records its text; exactly one box, with
    // the SubjectNeeded text, is expected, and no call rings.
    TModalAnswer answer;
    answer.Then(TModalAnswer::Press("Close"));
    Dialog->done(QDialog::Accepted);
    ASSERT_EQ(answer.Seen().size(), 1u);
    EXPECT_EQ(answer.Seen()[0].Text, GetConst("SubjectNeeded"));
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(Dialog->Tpc()->isAncestorOf(Dialog->focusWidget()) || Dialog->focusWidget() == Dialog->Tpc());
    EXPECT_TRUE(Ringing().empty());

    // Close places nothing.
    Subject("EUR");
    // Cancel closes with Rejected and places no call, even with a valid subject and firm.
    Dialog->CancelButton()->click();
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Ringing().empty());
}

// The second of three calls cannot be written: the other two are placed once each, the dealer is
// told which firms were called and which not, and the dialog closes.
TEST_F(NewCallDialog, ACallThatFailsInTheMiddleIsReportedAndNobodyIsCalledTwice)
{
    int requests = 0;
    // Every call request goes through this writer: the second attempt throws E10QueueFull and the
    // others are written to the chat client as cmCall. requests counts attempts, so 3 at the end
    // means each firm was tried exactly once.
    Petrov.Manager.SetCallRequestWriter([&](const TCMCall& request, int32_t ref) {
        if (++requests == 2)
            throw EKoviChatTransportError(transport_errors::E10QueueFull());
        return Petrov.Manager.ChatClient()->Write(cmCall, request.Encode(), 0, ref, -1);
    });
    Open("VOLGA", {"URAL", "KOVI"});
    Subject("GBP");
    TModalAnswer answer;
    // Presses Return inside the report box while it is open, to show that the key reaches the box
    // and places no further call.
    answer.Then([](QWidget* box) {
        // A second Enter while the report is open reaches the report, never the calls.
        QTest::keyClick(box, Qt::Key_Return);
    });
    Press(Qt::ShiftModifier);

    ASSERT_EQ(answer.Seen().size(), 1u);
    // The report joins the firms called with ", " and gives the failed one with its error in
    // parentheses; firms appear as VOLGACB and URINVEST rather than by their ids VOLGA and URAL.
    EXPECT_EQ(answer.Seen()[0].Text,
              FormatPlaces(GetConst("CallsPartlyPlaced"),
                           {"VOLGACB, KOVI", "URINVEST (" + transport_errors::E10QueueFull() + ")"}))
        << answer.Seen()[0].Text.toStdString();
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(requests, 3);
    ASSERT_EQ(Dialog->Outcomes().size(), 3u);
    EXPECT_TRUE(Dialog->Outcomes()[0].Placed);
    EXPECT_FALSE(Dialog->Outcomes()[1].Placed);
    EXPECT_TRUE(Dialog->Outcomes()[2].Placed);
    EXPECT_EQ(Ringing().size(), 2u);

    // Pressing a call button of the closed dialog again calls nobody.
    Dialog->CallHardMode()->click();
    Dialog->done(TNewCallDlg::kHardWordResult);
    EXPECT_EQ(requests, 3);
    ASSERT_TRUE(PumpUntil([&] { return Smirnov.Incoming && Broker.Incoming; }, 5000));
    // A predicate that is never true just pumps events for 300, so a late call to Orlov would show
    // up before he is checked.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Orlov.Incoming, nullptr);
    EXPECT_EQ(Smirnov.Manager.GetActiveTalksCnt(true), 1);
    EXPECT_EQ(Broker.Manager.GetActiveTalksCnt(true), 1);
}

TEST_F(NewCallDialog, ATemplateTalkOffersItsSubjectAndTicketButNotTheCounterpartysRequisites)
{
    TKoviChatTalk* old = Answered();
    ASSERT_NE(old, nullptr);
    old->Ticket()->SetDealType(dtFX);
    old->Ticket()->SetItemValue(tiSum1, "1000000");
    old->Ticket()->SetItemValue(tiTheirDetails, "VOLGA ACCOUNT 1");
    Dialog = std::make_unique<TNewCallDlg>();
    // The old talk is passed as template with no firm; the subject combo then shows USD/RUB.
    Dialog->Init(&Petrov.Manager, nullptr, old);
    EXPECT_EQ(Dialog->Tpc()->currentText(), "USD/RUB");
    const TKoviChatTicket* scratch = Dialog->ScratchTalk()->Ticket();
    EXPECT_EQ(scratch->DealType(), dtFX);
    EXPECT_EQ(scratch->ItemValue(tiSum1), "1000000");
    // Deal type and sum carry over to the scratch ticket, but tiTheirDetails comes out empty.
    EXPECT_EQ(scratch->ItemValue(tiTheirDetails), "");
}

} // namespace
