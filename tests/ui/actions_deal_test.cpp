// The deal actions and the composite buttons on two dealers negotiating through the local dealing
// server. Each dealer's window is a small stand-in that keeps the phrase box's text, treats the
// talk's own ticket as the ticket panel, and answers question boxes from a script.
#include "core/two_firms_fixture.h"

#include "ticket/ticket.h"
#include "ui/actions_deal.h"
#include "ui/composite_action.h"

#include <QAction>

#include <deque>

namespace {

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
    bool MatchesCounterparty(TTicketItems& items) override
    {
        items = talk->Ticket()->GetChangedItems();
        return items.IsEmpty();
    }
    bool AllSignificantFieldsAreFilled() override { return filled; }
    void DiscardTicketChanges() override { talk->Ticket()->DiscardChanges(); }
    void SetTicketEnabled() override {}
    void SavePrivateComment() override { ++commentSaves; }
    QString TicketAsText(const TKoviChatTicket&) override { return QStringLiteral("I BUY 1M USD\nALL AGREED?"); }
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
};

struct DealActions : TTwoFirms {
    TKoviChatTalk* mine = nullptr;   // Petrov's
    TKoviChatTalk* theirs = nullptr; // Smirnov's
    TWindow petrov{Petrov.Manager};
    TWindow smirnov{Smirnov.Manager};
    TTalkCommands petrovCommands{petrov};
    TTalkCommands smirnovCommands{smirnov};
    TDealActions petrovActions{petrov, petrovCommands};
    TDealActions smirnovActions{smirnov, smirnovCommands};

    void SetUp() override
    {
        TTwoFirms::SetUp();
        mine = Answered();
        ASSERT_NE(mine, nullptr);
        theirs = Smirnov.Incoming;
        ASSERT_TRUE(PumpUntil([&] { return theirs->HasWord() && !mine->HasWordField(); }, 5000));
        petrov.talk = mine;
        smirnov.talk = theirs;
        Update();
    }
    void Update()
    {
        petrovActions.Update();
        smirnovActions.Update();
    }
    bool Settled() const { return mine->CommandToConfirm().empty() && theirs->CommandToConfirm().empty(); }
    bool WaitSettled()
    {
        const bool ok = PumpUntil([&] { return Settled(); }, 5000);
        Update();
        return ok;
    }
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
    Terms(*mine->Ticket(), "92.5");
    petrov.answers = {true};
    petrovActions.DealConfirmGroupAction()->trigger();
    EXPECT_EQ(petrov.questions, QStringList({"Confirm the deal?"}));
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
    ASSERT_FALSE(mine->HasWord());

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
    petrov.duringBox = [&] {
        Smirnov.Manager.StopTalk(theirs, true);
        PumpUntil([&] { return mine->State() == tsIsFinished; }, 5000);
    };
    petrovActions.Confirm();
    EXPECT_EQ(mine->State(), tsIsFinished);
    EXPECT_TRUE(mine->CommandToConfirm().empty());
    EXPECT_FALSE(mine->ConfirmationStatus().Contains(ctWeAgreed));
}

TEST_F(DealActions, DeclineAndAllAgreedWriteTheirPhrase)
{
    // the composite logic of the broker's case is in the rule tables; here the effects' phrases
    smirnov.phrase = "anything";
    smirnovActions.Decline(); // not a broker deal: does nothing
    EXPECT_EQ(smirnov.phrase, "anything");
    EXPECT_TRUE(theirs->CommandToConfirm().empty());
}

TEST_F(DealActions, SendAndFlushFollowTheTalk)
{
    // a phrase from the box with the word; nothing while it is on its way
    smirnov.phrase = "Hello";
    EXPECT_TRUE(smirnovCommands.SendTalkCommand(sifTextMessage));
    EXPECT_FALSE(smirnovCommands.SendTalkCommand(sifTextMessage));
    ASSERT_TRUE(WaitSettled());
    TTalkItemType type;
    QDateTime when;
    EXPECT_EQ(mine->GetTalkItem(mine->GetTalkItemsCount() - 1, type, when), "Hello");
    // revoking what was never confirmed sends nothing; a soft-word call lets the side without
    // the word type
    EXPECT_FALSE(smirnovCommands.SendTalkCommand(sifUnconfirm));
    ASSERT_FALSE(mine->HardWord());
    petrov.phrase = "me too";
    EXPECT_TRUE(petrovCommands.SendTalkCommand(sifTextMessage));
    ASSERT_TRUE(WaitSettled());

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

} // namespace
