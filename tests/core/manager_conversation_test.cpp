// The conversation inside a talk on one manager: what each send writes, what each received
// command and acknowledgement does, and the protocol errors.
#include "core/talk_fixture.h"

#include <gtest/gtest.h>

namespace {

struct TConversation : TTalkFixture, testing::Test {
    // Owned is declared before T, so it is built first and T can take its pointer. Swapping the
    // two declarations would give T a pointer from a still-empty owner.
    std::unique_ptr<TKoviChatTalk> Owned = Talk();
    TKoviChatTalk* T = Owned.get();
    std::vector<TTalkItemType> Items;
    int InterruptsRejected = 0;

    TConversation()
    {
        // Only the type of each new item is kept. The text is fetched again through LastItemText
        // when it is needed.
        Manager.OnNewTalkItem = [this](TKoviChatManager*, TKoviChatTalk* talk) {
            TTalkItemType type;
            QDateTime when;
            talk->GetTalkItem(talk->GetTalkItemsCount() - 1, type, when);
            Items.push_back(type);
        };
        Manager.OnInterruptRejected = [this](TKoviChatManager*, TKoviChatTalk*) { ++InterruptsRejected; };
    }

    // The phrase is placed in the not-sent text before sending. The result is SendChatText's
    // answer on whether anything went out.
    bool Send(TChatTextType kind, const QString& phrase = {})
    {
        T->SetNotSentText(phrase);
        return Manager.SendChatText(T, kind);
    }
    // Delivers one command letter as if the counterparty sent it, stamped with the fixture clock.
    // Upper-case letters act as acknowledgements of our own commands.
    void Receive(char letter, const QString& text = {}) { Manager.HandleTalkCommand(Clock, letter, text, T); }
    QString LastItemText() const
    {
        TTalkItemType type;
        QDateTime when;
        return T->GetTalkItem(T->GetTalkItemsCount() - 1, type, when);
    }
    std::string SentLetters() const
    {
        // Joins the letters of every written command in order. For example, a ticket followed by
        // its confirmation gives "tc".
        std::string letters;
        for (const TSentCommand& c : Sent)
            letters += c.Cmd;
        return letters;
    }
};

TEST_F(TConversation, SendsOnlyWhenThePreconditionsHold)
{
    T->SetHasWordField(false);
    // Without the word, neither giving the word nor confirming is allowed. Revoking is refused
    // because nothing has been confirmed yet.
    EXPECT_FALSE(Send(sifGiveWord));
    EXPECT_FALSE(Send(sifConfirm));
    EXPECT_FALSE(Send(sifUnconfirm)) << "nothing to revoke";
    T->SetHasWordField(true);
    T->SetConfirmationStatus({ctWeAgreed});
    EXPECT_FALSE(Send(sifConfirm)) << "already confirmed";
    EXPECT_TRUE(Sent.empty());
    EXPECT_FALSE(T->HasSentCommands());

    // A bell is written even though no acknowledgement is awaited for it.
    EXPECT_TRUE(Send(sifBell));
    EXPECT_EQ(SentLetters(), "b");
    EXPECT_FALSE(T->HasSentCommands()) << "a bell waits for nothing";
}

TEST_F(TConversation, APhraseEntersTheHistoryWhenItIsAcknowledged)
{
    ASSERT_TRUE(Send(sifTextMessage, "Hello"));
    EXPECT_EQ(SentLetters(), "m");
    EXPECT_EQ(Sent[0].Text, "Hello");
    // Until the acknowledgement arrives, the phrase is kept as not delivered and no item exists. A
    // second text meanwhile throws, because only one command may wait for its acknowledgement at a
    // time.
    EXPECT_EQ(T->NotDeliveredText(), "Hello");
    EXPECT_TRUE(T->NotSentText().isEmpty());
    EXPECT_EQ(T->GetTalkItemsCount(), 0);
    EXPECT_THROW(Send(sifTextMessage, "again"), EKoviChatManagerError) << "one command at a time";

    // The 'M' acknowledgement turns the pending phrase into an outgoing text item. Sending is
    // allowed again afterwards.
    Receive('M');
    ASSERT_EQ(Items, std::vector<TTalkItemType>{titOutText});
    EXPECT_EQ(LastItemText(), "Hello");
    EXPECT_TRUE(T->CanSendMsg());
    EXPECT_FALSE(T->HasSendTimedOut());
}

TEST_F(TConversation, AnEmptyWordWithAnUnchangedTicketLeavesNoItem)
{
    ASSERT_TRUE(Send(sifGiveWord));
    EXPECT_EQ(SentLetters(), "w");
    EXPECT_TRUE(Sent[0].Text.isEmpty());
    // The word is given up as soon as the 'w' is written. The single tnNone notification and the
    // item-less acknowledgement show that an empty word with an unchanged ticket records nothing.
    EXPECT_FALSE(T->HasWordField());
    EXPECT_EQ(Changes, std::vector<TTalkNotification>{tnNone});
    Receive('W');
    EXPECT_TRUE(Items.empty());
}

TEST_F(TConversation, AChangedTicketTravelsInFrontOfTheConfirmation)
{
    T->Ticket()->SetSellBuy(sbBuy);
    T->Ticket()->SetItemValue(tiRate, "92.5");
    ASSERT_TRUE(Send(sifConfirm, "Done"));
    // The changed ticket travels first, as 't', with its field text naming RATE. The confirmation
    // phrase waits in the not-sent text until 'T' arrives.
    ASSERT_EQ(SentLetters(), "t");
    EXPECT_TRUE(Sent[0].Text.contains("RATE")) << Sent[0].Text.toStdString();
    EXPECT_EQ(T->NotSentText(), "Done") << "the phrase waits for the ticket's acknowledgement";
    EXPECT_FALSE(T->HasWordField());

    Receive('T');
    // The 'T' acknowledgement commits the ticket changes, adds the ticket item, and only then
    // writes the 'c' carrying the held phrase.
    EXPECT_EQ(SentLetters(), "tc");
    EXPECT_EQ(Sent[1].Text, "Done");
    EXPECT_EQ(T->NotDeliveredText(), "Done");
    EXPECT_TRUE(T->Ticket()->GetChangedItems().IsEmpty()) << "committed";
    EXPECT_EQ(Items, std::vector<TTalkItemType>{titOutTicket});
    EXPECT_TRUE(T->HasSendTimedOut() == false);

    Receive('C');
    EXPECT_EQ(Items, (std::vector<TTalkItemType>{titOutTicket, titOutConfirmation}));
    EXPECT_EQ(LastItemText(), "Done");
    EXPECT_EQ(T->ConfirmationStatus(), TConfirmationStatus{ctWeAgreed});
}

// One received command each: the item, the event, the acknowledgement written and the word.
TEST_F(TConversation, EachReceivedCommandIsAppliedAndAcknowledged)
{
    struct TCase {
        char Letter;
        const char* Text;
        bool Editing;
        // Each row feeds one command to a fresh talk. It expects the resulting last item, the
        // notifications, the acknowledgement written and whether the talk holds the word
        // afterwards.
        TTalkItemType Item; // titNone: no item
        std::vector<TTalkNotification> Changes;
        const char* Ack;    // letter and text; empty: none
        bool WordAfter;
    };
    const TCase cases[] = {
        {'m', "Hi", false, titInText, {tnIncomingMsg}, "M", false},
        {'w', "Yours", false, titInGiveWord, {}, "W", true},
        {'c', "OK", false, titInConfirmation, {tnTheyConfirm}, "C", true},
        {'u', "No", false, titInUnConfirmation, {tnTheyUnConfirm}, "U", false},
        {'b', "", false, titInBell, {}, "B", false},
        {'t', "RATE\x04OLD\x04\x04NEW\x04" "92.5", false, titInTicket, {tnTicketChanged}, "T", false},
        {'t', "", false, titNone, {}, "", false},
        {'i', "", false, titInInterruptMark, {tnLostWord}, "IA", false},
        {'i', "", true, titNone, {}, "IR", true},
        {'f', "", false, titInFinMark, {tnTalkEnd}, "F", false},
        {'v', "", false, titNone, {}, "", false},
        {'l', "gone", false, titInConnLost, {}, "", false},
        {'x', "", false, titNone, {}, "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.Letter) + " " + c.Text);
        // A new fixture for each row keeps the Sent list and the notifications from earlier rows
        // out of the comparison.
        TTalkFixture f;
        auto talk = f.Talk();
        // Only the interrupt rows start with the word; all other rows start without it.
        talk->SetHasWordField(c.Letter == 'i' ? true : false);
        talk->SetTicketIsChangingField(c.Editing);
        f.Manager.HandleTalkCommand(f.Clock, c.Letter, QString::fromUtf8(c.Text), talk.get());
        // The type starts as titNone, the value expected by rows that add no item.
        TTalkItemType type = titNone;
        QDateTime when;
        talk->GetTalkItem(talk->GetTalkItemsCount() - 1, type, when);
        EXPECT_EQ(type, c.Item);
        EXPECT_EQ(f.Changes, c.Changes);
        const std::string ack = f.Sent.empty() ? "" : std::string(1, f.Sent[0].Cmd) + f.Sent[0].Text.toStdString();
        EXPECT_EQ(ack, c.Ack);
        EXPECT_EQ(talk->HasWordField(), c.WordAfter);
        EXPECT_TRUE(talk->CommandToConfirm().empty()) << "acknowledgements are not acknowledged";
    }
}

TEST_F(TConversation, TheCalleesFirstWordIsNoNewsButAWordGivenBackIs)
{
    Send(sifBell);
    Receive('B');
    // An exchange of bells alone does not count as having spoken, so the first word received
    // raises nothing. After an acknowledged phrase, a word handed back does raise tnReceiveWord.
    Receive('w');
    EXPECT_TRUE(Changes.empty()) << "a bell does not count as having spoken";
    ASSERT_TRUE(Send(sifTextMessage, "Hello"));
    Receive('M');
    Changes.clear();
    Receive('w');
    EXPECT_EQ(Changes, std::vector<TTalkNotification>{tnReceiveWord});
}

TEST_F(TConversation, TheirConfirmationAfterOursSetsTheEndUnlessAPreConfirmationIsOpen)
{
    T->SetConfirmationStatus({ctWeAgreed});
    // Moving the clock 30 seconds makes the end time differ from the fixture's starting clock. The
    // equality then shows the end was set at receipt.
    Clock = Clock.addSecs(30);
    Receive('c');
    EXPECT_EQ(T->TalkEnd(), Clock);

    TTalkFixture f;
    auto talk = f.Talk();
    // With a pre-confirmation still open, their confirmation leaves the end time invalid.
    talk->SetConfirmationStatus({ctWeAgreed, ctWePreConfirm});
    f.Manager.HandleTalkCommand(f.Clock, 'c', {}, talk.get());
    EXPECT_FALSE(talk->TalkEnd().isValid());
}

TEST_F(TConversation, TheSideAcknowledgedSecondClosesTheDeal)
{
    Receive('c', "agreed");
    ASSERT_TRUE(Send(sifConfirm, "mine too"));
    Items.clear();
    // They had already confirmed, so our acknowledged confirmation closes the deal. Two items are
    // added: the confirmation and the confirm finish mark.
    Receive('C');
    EXPECT_EQ(Items, (std::vector<TTalkItemType>{titOutConfirmation, titOutConfirmFinMark}));
    EXPECT_EQ(T->ConfirmationStatus(), (TConfirmationStatus{ctWeAgreed, ctTheyAgreed}));
}

TEST_F(TConversation, ARevocationGivesTheWordBackToTheSideThatRevoked)
{
    ASSERT_TRUE(Send(sifConfirm));
    Receive('C');
    ASSERT_TRUE(Send(sifUnconfirm, "wait"));
    EXPECT_EQ(SentLetters(), "cu");
    // Sending the revocation gives up the word at once. Its acknowledgement returns the word,
    // clears both confirmations and records "wait" as the item text.
    EXPECT_FALSE(T->HasWordField());
    Receive('U');
    EXPECT_TRUE(T->HasWordField());
    EXPECT_TRUE(T->ConfirmationStatus().IsEmpty());
    EXPECT_EQ(LastItemText(), "wait");
}

TEST_F(TConversation, AnInterruptTakesTheWordOrIsRefused)
{
    T->SetHasWordField(false);
    Manager.Interrupt(T);
    ASSERT_EQ(SentLetters(), "i");
    // The reply text "R" refuses the interrupt: the callback fires and the word stays with the
    // other side. "A" below grants it.
    Receive('I', "R");
    EXPECT_EQ(InterruptsRejected, 1);
    EXPECT_FALSE(T->HasWordField());

    Manager.Interrupt(T);
    Receive('I', "A");
    EXPECT_TRUE(T->HasWordField());
    EXPECT_EQ(Changes.back(), tnStealWord);
    EXPECT_EQ(Items.back(), titOutInterruptMark);
}

TEST_F(TConversation, TheEndIsAcknowledgedAndHungUp)
{
    // Without a connection StopTalk writes nothing. The test therefore writes the 'f' itself and
    // registers the finish mark as the pending item.
    Manager.StopTalk(T, true); // not connected: nothing leaves
    EXPECT_TRUE(Sent.empty());
    T->WriteCommand('f', {});
    T->AddSendInfo(titOutFinMark);
    Receive('F');
    EXPECT_EQ(Items, std::vector<TTalkItemType>{titOutFinMark});
    EXPECT_FALSE(T->HasWordField());
    EXPECT_FALSE(T->HasSendTimedOut());
}

TEST_F(TConversation, AcknowledgementsThatWereNotExpectedOrDoNotMatchAreErrors)
{
    try {
        Receive('M');
        FAIL() << "no error";
    } catch (const EKoviChatManagerError& e) {
        // The talk never received a call number, so the message shows -1.
        EXPECT_EQ(e.Message(), "Unexpected ACK received for Call ID -1: \"M\"");
    }
    ASSERT_TRUE(Send(sifConfirm));
    try {
        Receive('M');
        FAIL() << "no error";
    } catch (const EKoviChatManagerError& e) {
        EXPECT_EQ(e.Message(), "Wrong ACK received for Call ID -1: expected \"C\", got \"M\"");
    }
    // A mismatched acknowledgement still removes the awaited entry. Later acknowledgements are
    // therefore not compared against the stale 'c'.
    EXPECT_TRUE(T->CommandToConfirm().empty()) << "the mismatch consumed the entry";
}

TEST_F(TConversation, AMalformedTicketChangeIsNotAcknowledged)
{
    // Six fields joined by character 4 are one field too many for a ticket change. The receiver
    // throws and writes no acknowledgement.
    const QString sixFields = QStringList{"RATE", "OLD", "1", "NEW", "2", "3"}.join(QChar(4));
    EXPECT_THROW(Receive('t', sixFields), EKoviChatManagerError);
    EXPECT_TRUE(Sent.empty()) << "the sender runs into its time-out";
    EXPECT_EQ(T->GetTalkItemsCount(), 0);
}

} // namespace
