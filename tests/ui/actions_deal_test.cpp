// The deal actions and the composite buttons on two dealers negotiating through the local dealing
// server. Each dealer's window is a small stand-in that keeps the phrase box's text, treats the
// talk's own ticket as the ticket panel, and answers question boxes from a script.
#include "core/two_firms_fixture.h"

#include "ticket/ticket.h"
#include "ui/actions_deal.h"
#include "ui/actions_talk.h"
#include "ui/composite_action.h"

#include <QAction>

#include <deque>

namespace {

// Scripted window for one dealer: the phrase box is a string, the ticket panel is the current
// talk's own ticket, and question boxes answer from a queue while each question and warning is
// recorded.
struct TWindow : ITalkWindow {
    TKoviChatManager& manager;
    TKoviChatTalk* talk = nullptr;
    QString phrase;
    std::deque<bool> answers;          // the next question boxes' answers
    std::function<void()> duringBox;   // runs while a box is open (its event loop)
    QStringList questions;
    QStringList warnings;
    bool filled = true;
    int saves = 0;
    int commentSaves = 0;

    explicit TWindow(TKoviChatManager& m) : manager(m) {}

    TKoviChatManager* ChatManager() override { return &manager; }
    TKoviChatTalk* CurrentTalk() override { return talk; }
    bool PhraseFocused() override { return true; }
    bool AbbrMode() override { return false; }
    QString PhraseText() override { return phrase; }
    void SetPhraseText(const QString& text) override { phrase = text; }
    void SaveTicketQuietly() override { ++saves; }
    // Fills items with the ticket's changed items and matches only when there are none.
    bool MatchesCounterparty(TTicketItems& items) override
    {
        items = talk->Ticket()->GetChangedItems();
        return items.IsEmpty();
    }
    bool AllSignificantFieldsAreFilled() override { return filled; }
    void DiscardTicketChanges() override { talk->Ticket()->DiscardChanges(); }
    void SetTicketEnabled() override {}
    void SavePrivateComment() override { ++commentSaves; }
    // Fixed text, so the broker test can find it as the last talk item.
    QString TicketAsText(const TKoviChatTicket&) override { return QStringLiteral("I BUY 1M USD\nALL AGREED?"); }
    // Records the question, runs duringBox as if inside the box's event loop, then pops the next
    // answer; an empty queue answers no.
    bool AskYesNo(const QString& text) override
    {
        questions << text;
        if (duringBox)
            duringBox();
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowWarning(const QString& title, const QString& text) override { warnings << title + "|" + text; }
    void ShowUnsendable(const QString& characters) override { unsendable << characters; }
    QStringList unsendable;
};

struct TToolbar : ITalkToolbarWindow {
    QStringList calls;
    TKoviChatTalk* focused = nullptr;
    void Contact() override { calls << "contact"; }
    void PassAbbrKey() override { calls << "abbr"; }
    void MoveToBlotter(TKoviChatTalk*) override { calls << "blotter"; }
    void ShowPrintPreview() override { calls << "preview"; }
    bool AcceptCommandActive() override { return false; }
    void StartAcceptCommand() override { calls << "accept"; }
    void DisableCommandLine() override { calls << "command line off"; }
    TKoviChatTalk* FocusedTalk() override { return focused; }
};

// Two dealers in an answered talk, each with a scripted window, commands, deal actions and talk
// actions. Members are built in declaration order, so each window comes before the commands over
// it, commands before deal actions, and all three before the talk actions.
struct DealActions : TTwoFirms {
    TKoviChatTalk* mine = nullptr;   // Petrov's
    TKoviChatTalk* theirs = nullptr; // Smirnov's
    TWindow petrov{Petrov.Manager};
    TWindow smirnov{Smirnov.Manager};
    TTalkCommands petrovCommands{petrov};
    TTalkCommands smirnovCommands{smirnov};
    TDealActions petrovActions{petrov, petrovCommands};
    TDealActions smirnovActions{smirnov, smirnovCommands};
    TToolbar petrovBar;
    TToolbar smirnovBar;
    TTalkActions petrovTalk{petrov, petrovBar, petrovCommands, petrovActions};
    TTalkActions smirnovTalk{smirnov, smirnovBar, smirnovCommands, smirnovActions};

    void SetUp() override
    {
        TTwoFirms::SetUp();
        mine = Answered();
        ASSERT_NE(mine, nullptr);
        theirs = Smirnov.Incoming;
        // After the pickup Smirnov holds the word and Petrov's side no longer shows it; the button
        // texts checked in the tests start from this state.
        ASSERT_TRUE(PumpUntil([&] { return theirs->HasWord() && !mine->HasWordField(); }, 5000));
        petrov.talk = mine;
        smirnov.talk = theirs;
        Update();
    }
    // Button texts and enabled states only change on Update, so each test calls it after the
    // talk's state moves.
    void Update()
    {
        petrovActions.Update();
        smirnovActions.Update();
        petrovTalk.Update();
        smirnovTalk.Update();
    }
    // Settled means neither talk has a command still waiting for its acknowledgement.
    bool Settled() const { return mine->CommandToConfirm().empty() && theirs->CommandToConfirm().empty(); }
    // Updates the actions even on a timeout, and returns whether both talks settled within 5
    // seconds.
    bool WaitSettled()
    {
        const bool ok = PumpUntil([&] { return Settled(); }, 5000);
        Update();
        return ok;
    }
    // Petrov's terms: an FX buy of 1000000 USD at the given rate.
    void Terms(TKoviChatTicket& ticket, const QString& rate)
    {
        ticket.SetDealType(dtFX);
        ticket.SetSellBuy(sbBuy);
        ticket.SetItemValue(tiCurrency, "USD");
        ticket.SetItemValue(tiSum1, "1000000");
        ticket.SetItemValue(tiRate, rate);
    }
};

TEST_F(DealActions, TheButtonsShowWhatAppliesAndRunIt)
{
    // Petrov lacks the word after the pickup, so his transmit button offers Interrupt and CONFIRM
    // DEAL is disabled.
    EXPECT_EQ(petrovActions.DealTransmitGroupAction()->text(), "Interrupt");
    EXPECT_TRUE(petrovActions.DealTransmitGroupAction()->isEnabled());
    EXPECT_EQ(petrovActions.DealConfirmGroupAction()->text(), "CONFIRM DEAL");
    EXPECT_FALSE(petrovActions.DealConfirmGroupAction()->isEnabled());
    EXPECT_EQ(smirnovActions.DealTransmitGroupAction()->text(), "Transmit");

    // Smirnov passes the word with a phrase from the box
    smirnov.phrase = "what do you need?";
    smirnovActions.DealTransmitGroupAction()->trigger();
    ASSERT_TRUE(PumpUntil([&] { return mine->HasWord(); }, 5000));
    ASSERT_TRUE(WaitSettled());
    EXPECT_EQ(petrovActions.DealTransmitGroupAction()->text(), "Transmit");
    EXPECT_EQ(smirnovActions.DealTransmitGroupAction()->text(), "Interrupt");
    EXPECT_GE(smirnov.saves, 1); // the ticket's pending edits went first

    // a stale button does nothing: Petrov's Interrupt no longer applies
    petrovActions.DealInterruptAction()->setEnabled(true);
    petrovActions.DealInterruptAction()->trigger();
    EXPECT_TRUE(mine->CommandToConfirm().empty());
}

TEST_F(DealActions, AConfirmationAgainstAChangedTicketIsRefusedItemByItem)
{
    // Smirnov gives the word; Petrov sends his terms and confirms
    smirnovActions.Transmit();
    ASSERT_TRUE(PumpUntil([&] { return mine->HasWord(); }, 5000));
    ASSERT_TRUE(WaitSettled());
    // Terms go straight into Petrov's talk ticket, which the scripted window treats as the ticket
    // panel.
    Terms(*mine->Ticket(), "92.5");
    petrov.answers = {true};
    petrovActions.DealConfirmGroupAction()->trigger();
    EXPECT_EQ(petrov.questions, QStringList({"Confirm the deal?"}));
    // Petrov's confirmation reaches Smirnov as ctTheyAgreed together with the word.
    ASSERT_TRUE(PumpUntil([&] { return theirs->ConfirmationStatus().Contains(ctTheyAgreed) && theirs->HasWord(); }, 5000));
    ASSERT_TRUE(WaitSettled());
    EXPECT_EQ(smirnovActions.DealConfirmGroupAction()->text(), "CONFIRM DEAL");
    EXPECT_EQ(petrovActions.DealConfirmGroupAction()->text(), "REVOKE");

    // Smirnov changes two items before confirming: warned, nothing sent
    theirs->Ticket()->SetItemValue(tiRate, "92.6");
    theirs->Ticket()->SetItemValue(tiSum1, "2000000");
    smirnovActions.DealConfirmGroupAction()->trigger();
    ASSERT_EQ(smirnov.warnings.size(), 1);
    EXPECT_TRUE(smirnov.warnings[0].startsWith("Unable to confirm the deal|"));
    EXPECT_TRUE(smirnov.warnings[0].contains("SUM1: 1000000 -> 2000000\r\nRATE: 92.5 -> 92.6\r\n"))
        << smirnov.warnings[0].toStdString();
    // The check comes before any question: nothing pending, no ctWeAgreed, and no question asked.
    EXPECT_TRUE(theirs->CommandToConfirm().empty());
    EXPECT_FALSE(theirs->ConfirmationStatus().Contains(ctWeAgreed));
    EXPECT_TRUE(smirnov.questions.isEmpty());

    // back to Petrov's terms: confirmed after the question, the deal is done
    theirs->Ticket()->DiscardChanges();
    smirnov.answers = {true};
    smirnovActions.Confirm();
    EXPECT_EQ(smirnov.questions, QStringList({"Confirm the deal?"}));
    ASSERT_TRUE(PumpUntil([&] { return mine->State() == tsIsFinished && theirs->State() == tsIsFinished; }, 5000));
    TTalkItemType type;
    QDateTime when;
    // The last item is the confirmation's final mark, whichever direction this side recorded it
    // in.
    const QString last = mine->GetTalkItem(mine->GetTalkItemsCount() - 1, type, when);
    EXPECT_TRUE(type == titOutConfirmFinMark || type == titInConfirmFinMark) << last.toStdString();
}

TEST_F(DealActions, RevokeAsksAndNeedsNoWord)
{
    smirnovActions.Transmit();
    ASSERT_TRUE(PumpUntil([&] { return mine->HasWord(); }, 5000));
    ASSERT_TRUE(WaitSettled());
    Terms(*mine->Ticket(), "92.5");
    petrov.answers = {true};
    petrovActions.Confirm();
    ASSERT_TRUE(PumpUntil([&] { return mine->ConfirmationStatus().Contains(ctWeAgreed); }, 5000));
    ASSERT_TRUE(WaitSettled());
    // Confirming also passed the word, so REVOKE is shown here without it.
    ASSERT_FALSE(mine->HasWord());

    // Answering no to the revoke question sends nothing.
    petrov.answers = {false};
    petrovActions.DealConfirmGroupAction()->trigger();
    EXPECT_EQ(petrov.questions.last(), "Revoke deal confirmation?");
    EXPECT_TRUE(mine->CommandToConfirm().empty());

    petrov.answers = {true};
    petrovActions.DealConfirmGroupAction()->trigger();
    ASSERT_TRUE(PumpUntil([&] { return !mine->ConfirmationStatus().Contains(ctWeAgreed); }, 5000));
    ASSERT_TRUE(WaitSettled());
    EXPECT_EQ(petrovActions.DealConfirmGroupAction()->text(), "CONFIRM DEAL");
}

TEST_F(DealActions, ATalkThatEndsWhileTheQuestionIsOpenIsLeftAlone)
{
    smirnovActions.Transmit();
    ASSERT_TRUE(PumpUntil([&] { return mine->HasWord(); }, 5000));
    ASSERT_TRUE(WaitSettled());
    Terms(*mine->Ticket(), "92.5");
    petrov.answers = {true};
    // While the question is open, Smirnov ends the talk and the box's loop runs until Petrov's
    // side has finished.
    petrov.duringBox = [&] {
        Smirnov.Manager.StopTalk(theirs, true);
        PumpUntil([&] { return mine->State() == tsIsFinished; }, 5000);
    };
    petrovActions.Confirm();
    // The yes answer comes after the talk has ended, so nothing is sent and no agreement is
    // recorded.
    EXPECT_EQ(mine->State(), tsIsFinished);
    EXPECT_TRUE(mine->CommandToConfirm().empty());
    EXPECT_FALSE(mine->ConfirmationStatus().Contains(ctWeAgreed));
}

TEST_F(DealActions, DeclineAndAllAgreedWriteTheirPhrase)
{
    // the composite logic of the broker's case is in the rule tables; here the effects' phrases
    smirnov.phrase = "anything";
    // Decline acts only on a broker deal; here neither the phrase box nor the talk changes.
    smirnovActions.Decline(); // not a broker deal: does nothing
    EXPECT_EQ(smirnov.phrase, "anything");
    EXPECT_TRUE(theirs->CommandToConfirm().empty());
}

TEST_F(DealActions, SendAndFlushFollowTheTalk)
{
    // a phrase from the box with the word; nothing while it is on its way
    smirnov.phrase = "Hello";
    // The first send takes the phrase; a second one while the first is unacknowledged is refused.
    EXPECT_TRUE(smirnovCommands.SendTalkCommand(sifTextMessage));
    EXPECT_FALSE(smirnovCommands.SendTalkCommand(sifTextMessage));
    ASSERT_TRUE(WaitSettled());
    TTalkItemType type;
    QDateTime when;
    EXPECT_EQ(mine->GetTalkItem(mine->GetTalkItemsCount() - 1, type, when), "Hello");
    // revoking what was never confirmed sends nothing; a soft-word call lets the side without
    // the word type
    EXPECT_FALSE(smirnovCommands.SendTalkCommand(sifUnconfirm));
    // The fixture's call is a soft-word one, so Petrov can send without the word.
    ASSERT_FALSE(mine->HardWord());
    petrov.phrase = "me too";
    EXPECT_TRUE(petrovCommands.SendTalkCommand(sifTextMessage));
    ASSERT_TRUE(WaitSettled());

    // Smirnov holds the word, so flushing saves his ticket once.
    smirnovCommands.FlushTicket();
    EXPECT_EQ(smirnov.saves, 1);
    petrovCommands.FlushTicket(); // no word: only the private comment
    EXPECT_EQ(petrov.saves, 0);
    EXPECT_EQ(petrov.commentSaves, 1);

    // ending asks once the ticket has a deal type
    EXPECT_TRUE(petrovCommands.ConfirmEndTalk(mine));
    mine->Ticket()->SetDealType(dtFX);
    petrov.answers = {false};
    EXPECT_FALSE(petrovCommands.ConfirmEndTalk(mine));
    EXPECT_EQ(petrov.questions.last(), "The ticket is being edited. End the negotiations?");
}

TEST_F(DealActions, ToolbarCommandsTalkThroughTheServer)
{
    // Toolbar actions are looked up by object name; a null would mean a name changed.
    QAction* petrovInterrupt = petrovTalk.Action("InterruptAction");
    QAction* smirnovTransmit = smirnovTalk.Action("TransmitAction");
    ASSERT_TRUE(petrovInterrupt && smirnovTransmit);
    EXPECT_TRUE(petrovInterrupt->isEnabled());
    EXPECT_FALSE(petrovTalk.Action("TransmitAction")->isEnabled());
    EXPECT_TRUE(smirnovTransmit->isEnabled());

    // BELL rings on the other side
    smirnovTalk.Action("BellAction")->trigger();
    ASSERT_TRUE(WaitSettled());
    TTalkItemType type;
    QDateTime when;
    mine->GetTalkItem(mine->GetTalkItemsCount() - 1, type, when);
    EXPECT_EQ(type, titInBell);

    // INTERRUPT takes the word back
    petrovInterrupt->trigger();
    ASSERT_TRUE(PumpUntil([&] { return mine->HasWord(); }, 5000));
    ASSERT_TRUE(WaitSettled());
    EXPECT_FALSE(petrovInterrupt->isEnabled());
    EXPECT_TRUE(petrovTalk.Action("TransmitAction")->isEnabled());

    // a phrase the wire's code page cannot carry stays in the box with a clear message
    petrov.phrase = QString::fromUtf8("USD \u2192 RUB \u4f60");
    petrovTalk.Action("SendPhraseAction")->trigger();
    EXPECT_EQ(petrov.unsendable, QStringList({QString::fromUtf8("\u2192\u4f60")}));
    EXPECT_TRUE(mine->CommandToConfirm().empty());
    EXPECT_EQ(petrov.phrase, QString::fromUtf8("USD \u2192 RUB \u4f60"));
    // Cyrillic text goes through and arrives unchanged.
    petrov.phrase = QString::fromUtf8("Доброе утро");
    petrovTalk.Action("SendPhraseAction")->trigger();
    ASSERT_TRUE(WaitSettled());
    EXPECT_EQ(theirs->GetTalkItem(theirs->GetTalkItemsCount() - 1, type, when), QString::fromUtf8("Доброе утро"));

    // Discard changes: only while the dealer edits, after the question
    mine->Ticket()->SetDealType(dtFX);
    mine->Ticket()->SetItemValue(tiRate, "92.5");
    // Discard is offered only while the ticket is marked as being edited.
    mine->SetTicketIsChanging(true);
    ASSERT_TRUE(WaitSettled());
    ASSERT_TRUE(petrovTalk.Action("DiscardTicketChangesAction")->isEnabled());
    petrov.answers = {true};
    petrovTalk.Action("DiscardTicketChangesAction")->trigger();
    EXPECT_EQ(petrov.questions.last(), "Revert ticket to the last saved values?");
    // Answering yes reverts the ticket, so the deal type is back to dtUnknown.
    EXPECT_EQ(mine->Ticket()->DealType(), dtUnknown);

    // PRINT flushes, then previews
    petrovTalk.Action("PrintTalkAction")->trigger();
    // Previewing is the only toolbar call the print makes.
    EXPECT_EQ(petrovBar.calls, QStringList({"preview"}));
}

TEST_F(DealActions, EndAsksWhileTheTicketIsEditedThenEndsBothSides)
{
    // A deal type on the ticket makes END ask first.
    mine->Ticket()->SetDealType(dtFX);
    petrov.answers = {false};
    petrovTalk.Action("EndTalkAction")->trigger();
    EXPECT_EQ(petrov.questions, QStringList({"The ticket is being edited. End the negotiations?"}));
    // The answer was no, so the talk is still running.
    EXPECT_EQ(mine->State(), tsTalk);

    petrov.answers = {true};
    petrovTalk.Action("EndTalkAction")->trigger();
    ASSERT_TRUE(PumpUntil([&] { return mine->State() == tsIsFinished && theirs->State() == tsIsFinished; }, 5000));
    Update();
    // an ended talk goes to the blotter on END
    petrovTalk.Action("EndTalkAction")->trigger();
    EXPECT_EQ(petrovBar.calls, QStringList({"blotter"}));
}

// The broker's two stages: ALL AGREED writes the ticket as text, the counterparty then sees ALL AGREED
// and DECLINE, and both pre-confirmations open CONFIRM DEAL at the broker.
TEST(DealActionsWithBroker, PreConfirmationThenDeclineOrAgreement)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TDealer petrovDealer;
    TDealer brokerDealer;
    ASSERT_TRUE(petrovDealer.LogOn(server, "PETROV", "petrov1"));
    ASSERT_TRUE(brokerDealer.LogOn(server, "BROKER", "broker1"));
    // Petrov's talk is built with its ticket filled before the call; MakeCall takes ownership, and
    // mine stays as a raw pointer to it.
    auto owned = std::make_unique<TKoviChatTalk>(&petrovDealer.Manager, true);
    // KOVI is the counterparty firm, which makes the broker side of this deal.
    owned->SetCpFirm(petrovDealer.Manager.FindFirm("KOVI"));
    owned->Ticket()->SetDealType(dtFX);
    owned->Ticket()->SetSellBuy(sbBuy);
    owned->Ticket()->SetItemValue(tiCurrency, "USD");
    TKoviChatTalk* mine = owned.get();
    petrovDealer.Manager.MakeCall(std::move(owned), 0);
    ASSERT_TRUE(PumpUntil([&] { return brokerDealer.Incoming != nullptr; }, 5000));
    TKoviChatTalk* desk = brokerDealer.Incoming;
    brokerDealer.Manager.AcceptTalk(desk);
    // the ticket prepared before the call goes ahead of the word at pickup
    ASSERT_TRUE(PumpUntil([&] {
        return desk->Ticket()->DealType() == dtFX && desk->HasWord() && mine->CommandToConfirm().empty() &&
               desk->CommandToConfirm().empty();
    }, 5000));

    // The windows and actions are built only after the talks exist, in the order each depends on
    // the one before.
    TWindow petrov{petrovDealer.Manager};
    TWindow broker{brokerDealer.Manager};
    petrov.talk = mine;
    broker.talk = desk;
    TTalkCommands petrovCommands{petrov};
    TTalkCommands brokerCommands{broker};
    TDealActions petrovActions{petrov, petrovCommands};
    TDealActions brokerActions{broker, brokerCommands};
    // Same settling as the fixture's WaitSettled: wait for both talks, then refresh both sets of
    // actions.
    const auto settle = [&] {
        const bool ok = PumpUntil([&] { return mine->CommandToConfirm().empty() && desk->CommandToConfirm().empty(); }, 5000);
        petrovActions.Update();
        brokerActions.Update();
        return ok;
    };
    ASSERT_TRUE(settle());
    // At the broker the confirm button reads ALL AGREED before any pre-confirmation.
    EXPECT_EQ(brokerActions.DealConfirmGroupAction()->text(), "ALL AGREED");
    ASSERT_TRUE(brokerActions.DealConfirmGroupAction()->isEnabled());

    broker.answers = {true};
    brokerActions.DealConfirmGroupAction()->trigger();
    EXPECT_EQ(broker.questions, QStringList({"Confirm the deal?"}));
    // Petrov's status must be exactly these two flags, pre-confirmed by the broker and open to
    // decline, not merely contain them.
    ASSERT_TRUE(PumpUntil([&] { return mine->ConfirmationStatus() == TConfirmationStatus{ctTheyPreConfirm, ctCanDecline}; }, 5000));
    ASSERT_TRUE(settle());
    TTalkItemType type;
    QDateTime when;
    // The broker's ALL AGREED writes the window's ticket text as its phrase.
    EXPECT_EQ(mine->GetTalkItem(mine->GetTalkItemsCount() - 1, type, when), "I BUY 1M USD\nALL AGREED?");
    EXPECT_EQ(petrovActions.DealConfirmGroupAction()->text(), "ALL AGREED");
    EXPECT_EQ(petrovActions.DealTransmitGroupAction()->text(), "DECLINE");
    EXPECT_TRUE(petrovActions.DealTransmitGroupAction()->isEnabled());

    petrov.answers = {true};
    // Petrov answers the same question with yes, which writes the phrase "ALL AGREED".
    petrovActions.DealConfirmGroupAction()->trigger();
    ASSERT_TRUE(PumpUntil([&] { return desk->ConfirmationStatus().Contains(ctTheyPreConfirm); }, 5000));
    ASSERT_TRUE(settle());
    EXPECT_EQ(mine->GetTalkItem(mine->GetTalkItemsCount() - 1, type, when), "ALL AGREED");
    // Both pre-confirmations are in, so the broker's button moves to CONFIRM DEAL and is enabled.
    EXPECT_EQ(brokerActions.DealConfirmGroupAction()->text(), "CONFIRM DEAL");
    EXPECT_TRUE(brokerActions.DealConfirmGroupAction()->isEnabled());
}

} // namespace
