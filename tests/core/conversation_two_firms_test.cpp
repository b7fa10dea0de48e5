// The conversation between two managers through the local dealing server: the typical exchanges,
// the hard word, a revocation, an interrupt refused while the ticket is edited, the currency
// broker's pre-confirmation and the end of a talk.
#include "core/two_firms_fixture.h"
#include "ticket/ticket.h"

namespace {

// Fixture for a talk that is already answered. Mine is the caller's end and Theirs the callee's
// end, the incoming talk the two-firm fixture recorded. Every test starts from the state SetUp
// waits for.
struct TTalking : TTwoFirms {
    TKoviChatTalk* Mine = nullptr;   // Petrov's
    TKoviChatTalk* Theirs = nullptr; // Smirnov's

    void SetUp() override
    {
        // The base set-up has to run before Answered() is called. The ASSERT_NE ends SetUp before
        // Theirs is read, so the test body is skipped when no talk came.
        TTwoFirms::SetUp();
        Mine = Answered();
        ASSERT_NE(Mine, nullptr);
        Theirs = Smirnov.Incoming;
        // The callee holds the word once the caller's pickup word arrived.
        ASSERT_TRUE(PumpUntil([&] { return Theirs->HasWord() && !Mine->HasWordField(); }, 5000));
    }

    // Puts the text into the talk's unsent text, then sends it as the given kind. The default
    // empty text sends only the command, such as giving the word. The result is whether
    // SendChatText accepted the send: the sender's own item shows up later, on acknowledgement.
    static bool Say(TKoviChatManager& manager, TKoviChatTalk* talk, TChatTextType kind, const QString& text = {})
    {
        talk->SetNotSentText(text);
        return manager.SendChatText(talk, kind);
    }
    // Text of the newest talk item, read at index count - 1, with its type written through the
    // optional pointer. Callers use it only after waiting for at least one item.
    static QString Last(const TKoviChatTalk* talk, TTalkItemType* type = nullptr)
    {
        TTalkItemType t;
        QDateTime when;
        const QString text = talk->GetTalkItem(talk->GetTalkItemsCount() - 1, t, when);
        if (type)
            *type = t;
        return text;
    }
    // Neither end has a command waiting for its acknowledgement. The tests wait for this after
    // each exchange, so the next step starts with no command in flight.
    static bool Settled(const TKoviChatTalk* a, const TKoviChatTalk* b)
    {
        return a->CommandToConfirm().empty() && b->CommandToConfirm().empty();
    }
};

TEST_F(TTalking, PhraseWordWithTicketAndConfirmationsMakeADeal)
{
    // 1. A phrase appears on the sender's side only once acknowledged.
    ASSERT_TRUE(Say(Smirnov.Manager, Theirs, sifTextMessage, "Hello, what do you need?"));
    EXPECT_EQ(Theirs->GetTalkItemsCount(), 0);
    // One item on the sender's side means the acknowledgement arrived; the receiver already shows
    // the phrase as its newest item.
    ASSERT_TRUE(PumpUntil([&] { return Theirs->GetTalkItemsCount() == 1; }, 5000));
    EXPECT_EQ(Last(Mine), "Hello, what do you need?");
    // Give-word with no text: the word passes to the caller.
    ASSERT_TRUE(Say(Smirnov.Manager, Theirs, sifGiveWord));
    ASSERT_TRUE(PumpUntil([&] { return Mine->HasWord() && Settled(Mine, Theirs); }, 5000));

    // 2. The ticket travels in front of the word; each side reads its own side of the deal.
    TKoviChatTicket& ticket = *Mine->Ticket();
    // The caller fills in an FX buy with currency, sum and rate before giving the word back with
    // text.
    ticket.SetDealType(dtFX);
    ticket.SetSellBuy(sbBuy);
    ticket.SetItemValue(tiCurrency, "USD");
    ticket.SetItemValue(tiSum1, "1000000");
    ticket.SetItemValue(tiRate, "92.5");
    ASSERT_TRUE(Say(Petrov.Manager, Mine, sifGiveWord, "my terms"));
    ASSERT_TRUE(PumpUntil([&] { return Theirs->HasWord() && Settled(Mine, Theirs); }, 5000));
    EXPECT_EQ(Theirs->Ticket()->DealType(), dtFX);
    // The callee reads the mirror side: sbBuy on one end arrives as sbSell on the other, while the
    // rate is the same.
    EXPECT_EQ(Theirs->Ticket()->SellBuy(), sbSell);
    EXPECT_EQ(Theirs->Ticket()->ItemValue(tiRate), "92.5");
    EXPECT_EQ(Last(Theirs), "my terms");
    // After delivery neither ticket keeps any changed items.
    EXPECT_TRUE(Mine->Ticket()->GetChangedItems().IsEmpty());
    EXPECT_TRUE(Theirs->Ticket()->GetChangedItems().IsEmpty());

    // 3. Confirmations: the side acknowledged second writes the mark and hangs up.
    ASSERT_TRUE(Say(Smirnov.Manager, Theirs, sifConfirm, "agreed"));
    ASSERT_TRUE(PumpUntil([&] { return Mine->ConfirmationStatus().Contains(ctTheyAgreed) && Mine->HasWord(); }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return Settled(Mine, Theirs); }, 5000));
    // The caller's confirmation is the second one: both talks finish, with the outgoing final mark
    // on the caller and the incoming one on the callee.
    ASSERT_TRUE(Say(Petrov.Manager, Mine, sifConfirm, "done"));
    ASSERT_TRUE(PumpUntil([&] { return Mine->State() == tsIsFinished && Theirs->State() == tsIsFinished; }, 5000));
    TTalkItemType type;
    Last(Mine, &type);
    EXPECT_EQ(type, titOutConfirmFinMark);
    Last(Theirs, &type);
    EXPECT_EQ(type, titInConfirmFinMark);
    EXPECT_TRUE(Theirs->TalkEnd().isValid());
}

TEST_F(TTalking, TheHardWordKeepsTheSideWithoutItSilent)
{
    // Kept before MakeCall takes ownership of the talk, so the test can still follow it.
    TKoviChatTalk* hard = nullptr;
    {
        // A second call, with the hard word, answered by Smirnov.
        auto talk = std::make_unique<TKoviChatTalk>(&Petrov.Manager, true);
        talk->SetCpFirm(Petrov.Manager.FindFirm("VOLGA"));
        hard = talk.get();
        // Cleared so that the wait below sees the new incoming talk and not the fixture's.
        Smirnov.Incoming = nullptr;
        // The cfHardWord bit set in the call flags; the broker test below calls with 0.
        Petrov.Manager.MakeCall(std::move(talk), 1u << cfHardWord);
        ASSERT_TRUE(PumpUntil([&] { return Smirnov.Incoming != nullptr; }, 5000));
        Smirnov.Manager.AcceptTalk(Smirnov.Incoming);
        ASSERT_TRUE(PumpUntil([&] { return hard->State() == tsTalk && hard->CanSendMsg(); }, 5000));
    }
    // With the hard word only the holder of the word may type; on the fixture's talk both ends
    // can.
    EXPECT_FALSE(hard->HasTextWord()) << "the word went to the callee";
    EXPECT_TRUE(Smirnov.Incoming->HasTextWord());
    EXPECT_TRUE(Mine->HasTextWord()) << "the soft word lets both type";
}

TEST_F(TTalking, ARevocationReopensTheDeal)
{
    // As in the deal test, the callee's confirmation passes the word to the caller.
    ASSERT_TRUE(Say(Smirnov.Manager, Theirs, sifConfirm, "ok"));
    ASSERT_TRUE(PumpUntil([&] { return Theirs->ConfirmationStatus().Contains(ctWeAgreed) && Settled(Mine, Theirs); }, 5000));
    // The revocation clears the status on both ends, the word comes back to the callee, and the
    // text reaches the caller.
    ASSERT_TRUE(Say(Smirnov.Manager, Theirs, sifUnconfirm, "sorry, not yet"));
    ASSERT_TRUE(PumpUntil([&] { return Theirs->ConfirmationStatus().IsEmpty() && Settled(Mine, Theirs); }, 5000));
    EXPECT_TRUE(Mine->ConfirmationStatus().IsEmpty());
    EXPECT_FALSE(Mine->HasWord()) << "the revocation takes the word from the other side";
    EXPECT_TRUE(Theirs->HasWord());
    EXPECT_EQ(Last(Mine), "sorry, not yet");
}

TEST_F(TTalking, AnInterruptIsRefusedWhileTheTicketIsEditedAndGrantedAfter)
{
    // Counts the caller's rejection callbacks; it must reach exactly one.
    int refused = 0;
    Petrov.Manager.OnInterruptRejected = [&](TKoviChatManager*, TKoviChatTalk*) { ++refused; };
    // Smirnov starts editing just as Petrov asks for the word back, before the notice arrived.
    Theirs->SetTicketIsChangingField(true);
    // The caller still may interrupt, because the field was set on the callee's end without any
    // notice.
    ASSERT_TRUE(Mine->CanInterrupt());
    Petrov.Manager.Interrupt(Mine);
    ASSERT_TRUE(PumpUntil([&] { return refused == 1 && Settled(Mine, Theirs); }, 5000));
    EXPECT_TRUE(Theirs->HasWord());

    // Editing over: the same request is granted this time, and the callee loses the word.
    Theirs->SetTicketIsChangingField(false);
    Petrov.Manager.Interrupt(Mine);
    ASSERT_TRUE(PumpUntil([&] { return Mine->HasWord() && Settled(Mine, Theirs); }, 5000));
    EXPECT_FALSE(Theirs->HasWord());
    TTalkItemType type;
    Last(Theirs, &type);
    // The callee's newest item is the incoming interrupt mark.
    EXPECT_EQ(type, titInInterruptMark);

    // Once the editor says so, the word can no longer be taken back.
    Mine->SetTicketIsChanging(true);
    // The caller's notice has to reach the callee before its CanInterrupt turns false.
    ASSERT_TRUE(PumpUntil([&] { return !Theirs->CanInterrupt(); }, 5000));
}

TEST_F(TTalking, EndingATalkEndsItOnBothSides)
{
    Petrov.Manager.StopTalk(Mine, true);
    ASSERT_TRUE(PumpUntil([&] { return Mine->State() == tsIsFinished && Theirs->State() == tsIsFinished; }, 5000));
    TTalkItemType type;
    Last(Mine, &type);
    // The ending side gets the outgoing final mark and the other side gets the incoming one.
    EXPECT_EQ(type, titOutFinMark);
    Last(Theirs, &type);
    EXPECT_EQ(type, titInFinMark);
}

// A note the comment file cannot hold costs an error report, never the end of the talk.
TEST_F(TTalking, ACommentThatCannotBeSavedDoesNotKeepTheTalkRunning)
{
    QString error;
    // Keeps the manager's last error message when OnError fires.
    Petrov.Manager.OnError = [&](TKoviChatManager* m) { error = m->LastErrMsg(); };
    // A private comment that holds a character outside the Basic Multilingual Plane.
    Mine->Ticket()->SetItemValue(tiPrivateCom, QStringLiteral("call back \U0001F600"));
    Petrov.Manager.StopTalk(Mine, true);
    ASSERT_TRUE(PumpUntil([&] { return Mine->State() == tsIsFinished; }, 5000));
    // The talk is finished and dropped from the active talks even though an error was reported.
    EXPECT_TRUE(Petrov.Manager.ActiveTalks().empty());
    EXPECT_FALSE(error.isEmpty());
    // The ticket still holds the value as it was typed.
    EXPECT_EQ(Mine->Ticket()->ItemValue(tiPrivateCom), QStringLiteral("call back \U0001F600"));
}

TEST(CurrencyBroker, AllAgreedPreConfirmsBothSidesAndATicketChangeClearsIt)
{
    // Its own server and two dealers, without the fixture, so that the counterparty is the
    // broker's firm.
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TDealer petrov;
    TDealer broker;
    ASSERT_TRUE(petrov.LogOn(server, "PETROV", "petrov1"));
    ASSERT_TRUE(broker.LogOn(server, "BROKER", "broker1"));
    std::vector<TTalkNotification> changes;
    // Every talk notification of the caller, in order, for the checks at the end.
    petrov.Manager.OnTalkChanged = [&](TKoviChatManager*, TKoviChatTalk*, TTalkNotification n) { changes.push_back(n); };

    auto owned = std::make_unique<TKoviChatTalk>(&petrov.Manager, true);
    owned->SetCpFirm(petrov.Manager.FindFirm("KOVI"));
    owned->Ticket()->SetDealType(dtFX);
    owned->Ticket()->SetSellBuy(sbBuy);
    owned->Ticket()->SetItemValue(tiCurrency, "USD");
    TKoviChatTalk* mine = owned.get();
    // The case holds only when the counterparty firm counts as a currency broker.
    ASSERT_TRUE(mine->CpFirm() && mine->CpFirm()->IsCurrencyMakler());
    petrov.Manager.MakeCall(std::move(owned), 0);
    ASSERT_TRUE(PumpUntil([&] { return broker.Incoming != nullptr; }, 5000));
    TKoviChatTalk* desk = broker.Incoming;
    broker.Manager.AcceptTalk(desk);
    // The ticket prepared before the call goes ahead of the word at pickup.
    ASSERT_TRUE(PumpUntil([&] { return mine->HasSentCommands() && mine->CommandToConfirm().empty(); }, 5000));
    EXPECT_EQ(desk->Ticket()->SellBuy(), sbSell);

    // A plain text message that makes the broker's "all agreed" claim; no confirm command is sent.
    desk->SetNotSentText("ALL AGREED at 92.50");
    ASSERT_TRUE(broker.Manager.SendChatText(desk, sifTextMessage));
    ASSERT_TRUE(PumpUntil([&] { return mine->ConfirmationStatus().Contains(ctTheyPreConfirm); }, 5000));
    EXPECT_TRUE(mine->ConfirmationStatus().Contains(ctCanDecline));
    EXPECT_NE(std::find(changes.begin(), changes.end(), tnTheyPreConfirm), changes.end());
    // ConfirmationStatus shows the broker's pre-confirmation, but GetConfirmationStatus may show
    // at most ctCanDecline while only one side has agreed.
    EXPECT_TRUE(mine->GetConfirmationStatus().IsEmpty() || mine->GetConfirmationStatus() == TConfirmationStatus{ctCanDecline})
        << "one side alone does not count";

    ASSERT_TRUE(PumpUntil([&] { return desk->CommandToConfirm().empty(); }, 5000));
    // The lower-case phrase counts too: it sets ctWePreConfirm.
    mine->SetNotSentText("all agreed");
    ASSERT_TRUE(petrov.Manager.SendChatText(mine, sifTextMessage));
    ASSERT_TRUE(PumpUntil([&] { return mine->ConfirmationStatus().Contains(ctWePreConfirm); }, 5000));
    EXPECT_TRUE(mine->GetConfirmationStatus().Contains(ctTheyPreConfirm));
    ASSERT_TRUE(PumpUntil([&] { return desk->ConfirmationStatus().Contains(ctTheyPreConfirm); }, 5000));

    // The broker changes the rate: the pre-confirmation is gone on both sides.
    ASSERT_TRUE(PumpUntil([&] { return mine->CommandToConfirm().empty(); }, 5000));
    // A new rate, then the word given with empty text, sends the ticket change.
    desk->Ticket()->SetItemValue(tiRate, "92.55");
    desk->SetNotSentText({});
    ASSERT_TRUE(broker.Manager.SendChatText(desk, sifGiveWord));
    ASSERT_TRUE(PumpUntil([&] { return mine->HasWord() && desk->CommandToConfirm().empty(); }, 5000));
    // Both pre-confirmations are gone, and the caller got both tnTicketChanged and
    // tnTheyUnPreConfirm.
    EXPECT_FALSE(mine->ConfirmationStatus().Contains(ctTheyPreConfirm));
    EXPECT_FALSE(mine->ConfirmationStatus().Contains(ctWePreConfirm));
    EXPECT_NE(std::find(changes.begin(), changes.end(), tnTicketChanged), changes.end());
    EXPECT_NE(std::find(changes.begin(), changes.end(), tnTheyUnPreConfirm), changes.end());
}

} // namespace
