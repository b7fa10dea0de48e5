// Managers of dealers of two firms over the local dealing server: calls answered, refused and
// withdrawn, a colleague's talk with its body, a reconnection, the acknowledgement time-out.
#include "core/two_firms_fixture.h"

#include "i18n/localize.h"
#include "protocol/frame_codec.h"

namespace {

TEST_F(TTwoFirms, TheFirmListKeepsThePendingFirmAndShowsWhoIsOnline)
{
    // Petrov belongs to SEVB, and its short name is expected to come from the firm list. VOLGA's
    // online flag arrives after log-on, so the test polls for up to 5000 ms. URAL must still read
    // offline.
    TKoviChatFirm* sevb = Petrov.Manager.FindFirm("SEVB");
    ASSERT_NE(sevb, nullptr);
    EXPECT_EQ(Petrov.Manager.FirmsList().Count(), 4);
    EXPECT_EQ(sevb->ShortName(), "SEVTORG");
    ASSERT_TRUE(PumpUntil([&] { return Petrov.Manager.FindFirm("VOLGA")->Online(); }, 5000));
    EXPECT_FALSE(Petrov.Manager.FindFirm("URAL")->Online());
}

TEST_F(TTwoFirms, AnAnsweredCallRunsOnBothSidesUnderOneTalkNumber)
{
    // Answered() returns the caller's talk and Smirnov.Incoming holds the callee's copy of the
    // same call. Each side names the other as its counterparty, and both carry one talk number.
    TKoviChatTalk* mine = Answered();
    ASSERT_NE(mine, nullptr);
    TKoviChatTalk* theirs = Smirnov.Incoming;
    EXPECT_EQ(mine->TalkID(), theirs->TalkID());
    EXPECT_EQ(mine->CpUserID(), "SMIRNOV");
    EXPECT_EQ(theirs->CpUserID(), "PETROV");
    EXPECT_EQ(theirs->CpFirm(), Smirnov.Manager.FindFirm("SEVB"));
    EXPECT_EQ(theirs->Subject(), "USD/RUB");
    EXPECT_TRUE(Petrov.Has("outgoing"));
    EXPECT_TRUE(Petrov.Has("accept"));
    EXPECT_TRUE(Smirnov.Has("accept"));
    // The false argument leaves ringing calls out of the count, as the refused-call test shows
    // with 0 against 1. So the single talk counted here is the answered one.
    EXPECT_EQ(Petrov.Manager.GetActiveTalksCnt(false), 1);
    // Once the call is answered it no longer counts as a ringing incoming call, so index 0 finds
    // nothing.
    EXPECT_EQ(Smirnov.Manager.FindIncomingCall(0), nullptr);
}

TEST_F(TTwoFirms, ARefusedCallEndsRejectedOnBothSides)
{
    TKoviChatTalk* mine = Call();
    ASSERT_NE(mine, nullptr);
    TKoviChatTalk* theirs = Smirnov.Incoming;
    EXPECT_EQ(Smirnov.Manager.FindIncomingCall(0), theirs);
    EXPECT_EQ(Smirnov.Manager.GetActiveTalksCnt(false), 0);
    // Before anyone answers, the ringing call is counted only when the argument is true.
    EXPECT_EQ(Smirnov.Manager.GetActiveTalksCnt(true), 1);

    // StopTalk with false on a ringing incoming call does nothing. Only the second call, with
    // true, refuses it.
    Smirnov.Manager.StopTalk(theirs, false);
    EXPECT_EQ(theirs->State(), tsCall) << "without RefuseIncoming a ringing call rings on";

    Smirnov.Manager.StopTalk(theirs, true);
    ASSERT_TRUE(PumpUntil([&] { return Petrov.Has("reject") && Smirnov.Has("reject"); }, 5000));
    EXPECT_EQ(theirs->State(), tsIsRejected);
    // A refused call still keeps the talk number the server gave it. The finished-list lookup
    // below depends on that number.
    EXPECT_GT(mine->TalkID(), 0);
    // Ended unanswered; the firm's talk list then names it refused.
    ASSERT_TRUE(PumpUntil([&] { return mine->State() == tsIsRejected; }, 5000)) << int(mine->State());
    // The refused talk moves from the active list to the finished list, where it is found by its
    // talk number.
    EXPECT_EQ(Petrov.Manager.FindFinishedTalk(mine->TalkID()), mine);
    EXPECT_TRUE(Petrov.Manager.ActiveTalks().empty());
    EXPECT_TRUE(Smirnov.Manager.ActiveTalks().empty());
}

TEST_F(TTwoFirms, ACallWithdrawnWhileRingingIsCancelledOnBothSides)
{
    TKoviChatTalk* mine = Call();
    ASSERT_NE(mine, nullptr);
    TKoviChatTalk* theirs = Smirnov.Incoming;
    // Withdrawing an outgoing call marks it interrupted at once. The cancelled state comes only
    // after both sides have seen the server's "cancel", and the callee's copy ends rejected rather
    // than cancelled.
    Petrov.Manager.StopTalk(mine, false);
    EXPECT_EQ(mine->State(), tsIsInterrupted);
    ASSERT_TRUE(PumpUntil([&] { return Petrov.Has("cancel") && Smirnov.Has("cancel"); }, 5000));
    EXPECT_EQ(mine->State(), tsIsCancelled);
    EXPECT_EQ(theirs->State(), tsIsRejected);
    EXPECT_TRUE(Petrov.Manager.ActiveTalks().empty());
    EXPECT_TRUE(Smirnov.Manager.ActiveTalks().empty());
}

TEST_F(TTwoFirms, AColleaguesTalkIsFinishedHereWithItsBody)
{
    TKoviChatTalk* mine = Answered();
    ASSERT_NE(mine, nullptr);
    // The phrase goes out before the colleague logs on, so the body she later receives must
    // already hold it.
    mine->WriteCommand('m', "Hello from Petrov");
    ASSERT_TRUE(PumpUntil([&] { return Smirnov.Incoming->GetTalkItemsCount() > 0; }, 5000));

    // Kozlova logs on only after the talk has started. She learns of it from the server's lists,
    // not from a call of her own.
    TDealer kozlova; // SEVB, Petrov's colleague
    int bodies = 0;
    // Every blotter update counts as one arrived body. The wait below needs both the listed talk
    // and at least one body.
    kozlova.Manager.OnUpdateBlotterItem = [&](TKoviChatManager*, TKoviChatTalk*) { ++bodies; };
    ASSERT_TRUE(kozlova.LogOn(Server, "KOZLOVA", "kozlova-long-pass"));
    TKoviChatTalk* seen = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        seen = kozlova.Manager.FindFinishedTalk(mine->TalkID());
        return seen && bodies > 0;
    }, 5000));
    // FindTalk by talk number does not return the colleague's talk. It sits only in her finished
    // list, even though its state is still tsTalk.
    EXPECT_EQ(kozlova.Manager.FindTalk(mine->TalkID(), TKoviChatManager::tkTalkID), nullptr);
    EXPECT_EQ(seen->State(), tsTalk);
    EXPECT_EQ(seen->ThisUserID(), "PETROV");
    EXPECT_EQ(seen->CpUserID(), "SMIRNOV");
    // She is neither party, so the talk is not hers. Its own user and counterparty stay as Petrov
    // and Smirnov.
    EXPECT_FALSE(seen->IsMyTalk());
    QStringList texts;
    // All item texts are gathered so that a failure message shows the whole history received with
    // the body.
    for (int i = 0; i < seen->GetTalkItemsCount(); ++i) {
        TTalkItemType type;
        QDateTime when;
        texts << seen->GetTalkItem(i, type, when);
    }
    EXPECT_TRUE(texts.contains("Hello from Petrov")) << texts.join(u'|').toStdString();
}

TEST_F(TTwoFirms, AReconnectionRebuildsTheListsFromTheServer)
{
    TKoviChatTalk* mine = Answered();
    ASSERT_NE(mine, nullptr);
    const int32_t talkID = mine->TalkID();
    Petrov.Manager.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return Petrov.Manager.IsDisconnected(); }, 5000));
    // When one dealer leaves, the counterparty's talk ends too. The test therefore waits for
    // Smirnov's active list to empty before logging Petrov on again.
    ASSERT_TRUE(PumpUntil([&] { return Smirnov.Manager.ActiveTalks().empty(); }, 5000))
        << "the other side's talk ends when the dealer leaves";

    ASSERT_TRUE(Petrov.LogOn(Server, "PETROV", "petrov1"));
    TKoviChatTalk* listed = nullptr;
    // After the new log-on the talk comes back only through the server's talk list. It is found by
    // the number saved before the disconnection, now finished, outgoing, and pointing at the VOLGA
    // firm from the new firm list.
    ASSERT_TRUE(PumpUntil([&] { return (listed = Petrov.Manager.FindFinishedTalk(talkID)) != nullptr; }, 5000));
    EXPECT_TRUE(Petrov.Manager.ActiveTalks().empty());
    EXPECT_EQ(listed->State(), tsIsFinished);
    EXPECT_EQ(listed->CallDirection(), dOutgoing);
    EXPECT_EQ(listed->CpUserID(), "SMIRNOV");
    EXPECT_EQ(listed->CpFirm(), Petrov.Manager.FindFirm("VOLGA"));
    // A positive sequence number shows that a talk list has arrived since the new log-on.
    EXPECT_GT(Petrov.Manager.TalksSeqNum(), 0);
}

TEST_F(TTwoFirms, AnUnacknowledgedPhraseHangsUpAfterTheTimeOut)
{
    Petrov.Manager.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return Petrov.Manager.IsDisconnected(); }, 5000));
    // The lambda captures the clock by reference. Moving the local clock forward later moves the
    // manager's time without any real waiting.
    QDateTime clock = QDateTime::currentDateTime();
    Petrov.Manager.SetClock([&] { return clock; });
    // Time-outs are checked every 50 ms, so the hang-up follows soon after the clock jumps.
    Petrov.Manager.SetMsgTimeoutCheckInterval(50);
    ASSERT_TRUE(Petrov.LogOn(Server, "PETROV", "petrov1"));

    TKoviChatTalk* mine = Answered();
    ASSERT_NE(mine, nullptr);
    // The other side's client no longer answers: the phrase stays outstanding.
    Smirnov.Manager.SetTalkMessageWriter([](char, const QString&, int32_t, int32_t) { return true; });
    mine->WriteCommand('m', "Are you there?");
    // Recording the phrase as pending outgoing text is what puts it under the acknowledgement
    // time-out.
    mine->AddSendInfo(titOutText);
    std::vector<QString> items;
    Petrov.Manager.OnNewTalkItem = [&](TKoviChatManager*, TKoviChatTalk* talk) {
        TTalkItemType type;
        QDateTime when;
        items.push_back(talk->GetTalkItem(talk->GetTalkItemsCount() - 1, type, when));
    };
    // The condition is never true, so this just runs events for the full 200 ms. With the clock
    // frozen, no time-out may fire in that span.
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(items.empty()) << "not before the time-out";
    // Adding 11 seconds takes the outstanding phrase past its time-out. The next 50 ms check then
    // ends the talk and adds an item naming the silent counterparty.
    clock = clock.addSecs(11);
    ASSERT_TRUE(PumpUntil([&] { return mine->State() == tsIsFinished; }, 5000));
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items[0].contains("SMIRNOV")) << items[0].toStdString();
    EXPECT_TRUE(Petrov.Manager.ActiveTalks().empty());
    // The callee's talk must end as well once the caller hangs up on the time-out.
    ASSERT_TRUE(PumpUntil([&] { return Smirnov.Incoming->State() == tsIsFinished; }, 5000));
}

TEST_F(TTwoFirms, ACallToTheOwnFirmRingsAtTheColleagueAndSilentlyHere)
{
    TDealer kozlova; // SEVB, Petrov's colleague
    ASSERT_TRUE(kozlova.LogOn(Server, "KOZLOVA", "kozlova-long-pass"));
    auto talk = std::make_unique<TKoviChatTalk>(&Petrov.Manager, true);
    // The call targets SEVB, the caller's own firm. His own manager therefore also receives the
    // ring of the call he placed.
    talk->SetCpFirm(Petrov.Manager.FindFirm("SEVB"));
    TKoviChatTalk* mine = talk.get();
    Petrov.Manager.MakeCall(std::move(talk), 0);
    // Petrov holds two active talks: his outgoing call and his own ring. No incoming event is
    // raised for that ring.
    ASSERT_TRUE(PumpUntil([&] { return kozlova.Incoming && Petrov.Manager.ActiveTalks().size() == 2; }, 5000))
        << "his own ring is kept, unannounced";
    EXPECT_FALSE(Petrov.Has("incoming"));
    // Only one of his two active talks is counted with true, so his own ring is left out of the
    // count.
    EXPECT_EQ(Petrov.Manager.GetActiveTalksCnt(true), 1) << "his own ring is never counted";

    kozlova.Manager.AcceptTalk(kozlova.Incoming);
    // Once Kozlova answers, his own ring leaves the active list without any cancel event. Only the
    // outgoing talk remains, now talking with KOZLOVA.
    ASSERT_TRUE(PumpUntil([&] { return mine->State() == tsTalk && Petrov.Manager.ActiveTalks().size() == 1; }, 5000));
    EXPECT_EQ(Petrov.Manager.ActiveTalks()[0].get(), mine);
    EXPECT_FALSE(Petrov.Has("cancel"));
    EXPECT_EQ(mine->CpUserID(), "KOZLOVA");
}

TEST_F(TTwoFirms, StoppingTheTalksRefusesRingsAndWithdrawsCalls)
{
    TKoviChatTalk* mine = Call();
    ASSERT_NE(mine, nullptr);
    TKoviChatTalk* theirs = Smirnov.Incoming;
    // StopTalks(true) raises the disconnecting flag at once. It also marks the ringing incoming
    // call interrupted, and the caller later receives "reject".
    Smirnov.Manager.StopTalks(true);
    EXPECT_TRUE(Smirnov.Manager.IsDisconnecting());
    EXPECT_EQ(theirs->State(), tsIsInterrupted);
    ASSERT_TRUE(PumpUntil([&] { return Petrov.Has("reject") && Smirnov.Manager.ActiveTalks().empty(); }, 5000));

    // While he disconnects, a new call no longer rings at him.
    Smirnov.Incoming = nullptr;
    auto again = std::make_unique<TKoviChatTalk>(&Petrov.Manager, true);
    again->SetCpFirm(Petrov.Manager.FindFirm("VOLGA"));
    TKoviChatTalk* second = again.get();
    Petrov.Manager.MakeCall(std::move(again), 0);
    // A positive call number shows the server accepted the second call. The 200 ms pump after it
    // gives a ring time to arrive, and none must.
    ASSERT_TRUE(PumpUntil([&] { return second->CallID() > 0; }, 5000));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Smirnov.Incoming, nullptr);
    EXPECT_TRUE(Smirnov.Manager.ActiveTalks().empty());

    // StopTalks(false) withdraws Petrov's outgoing call. It reads interrupted until the server's
    // reply turns it cancelled.
    Petrov.Manager.StopTalks(false);
    EXPECT_EQ(second->State(), tsIsInterrupted);
    ASSERT_TRUE(PumpUntil([&] { return second->State() == tsIsCancelled; }, 5000));
    Smirnov.Manager.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return Smirnov.Manager.IsDisconnected(); }, 5000));
    // The disconnecting flag is cleared once the disconnection has finished.
    EXPECT_FALSE(Smirnov.Manager.IsDisconnecting()) << "lowered once the connection is down";
}

TEST(ManagerSessionData, AnExpiredPasswordStartsNoSessionUnlessTheDealerAccepts)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    // Each pass uses a fresh dealer: first the dealer declines the expired password, then accepts
    // it.
    for (const bool accept : {false, true}) {
        TDealer kozlova; // her password has 0 days left
        int proposed = -1;
        // The flag's incoming value is recorded before the handler overwrites it. Expecting 0
        // means the manager itself proposes not to start the session.
        kozlova.Manager.OnStartSession = [&](TKoviChatManager*, int days, bool& a) {
            proposed = a ? 1 : 0;
            EXPECT_EQ(days, 0);
            a = accept;
        };
        QStringList config;
        kozlova.Manager.OnConfigRead = [&](TKoviChatManager*, const QStringList* lines, const EKoviError* reason) {
            EXPECT_EQ(reason, nullptr);
            if (lines)
                config = *lines;
        };
        ASSERT_TRUE(kozlova.LogOn(server, "KOZLOVA", "kozlova-long-pass", false));
        EXPECT_EQ(proposed, 0);
        if (accept) {
            ASSERT_TRUE(PumpUntil([&] { return kozlova.Manager.IsInitialized(); }, 5000));
            EXPECT_EQ(kozlova.Manager.FirmsList().Count(), 4);
            EXPECT_FALSE(config.isEmpty());
        } else {
            // The condition is never true, so this waits the full 300 ms. That gives a wrongly
            // started session time to show itself.
            PumpUntil([] { return false; }, 300);
            EXPECT_FALSE(kozlova.Manager.IsInitialized());
            EXPECT_EQ(kozlova.Manager.FirmsList().Count(), 0);
        }

        std::vector<int> emptied;
        // Disconnecting must announce one list reset to zero items. This holds in both passes,
        // including the one where nothing was ever loaded.
        kozlova.Manager.OnStartItemsUpdate = [&](TKoviChatManager*, TKoviChatItemType, int n) { emptied.push_back(n); };
        kozlova.Manager.Disconnect();
        ASSERT_TRUE(PumpUntil([&] { return kozlova.Manager.IsDisconnected(); }, 5000));
        EXPECT_EQ(emptied, std::vector<int>{0});
        EXPECT_FALSE(kozlova.Manager.IsInitialized());
    }
}

TEST(ManagerSessionData, TheConfigurationAndTheSecuritiesFileReachTheDealer)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TDealer petrov;
    QStringList config;
    petrov.Manager.OnConfigRead = [&](TKoviChatManager*, const QStringList* lines, const EKoviError*) {
        if (lines)
            config = *lines;
    };
    int securitiesRead = 0;
    petrov.Manager.OnSecuritiesRead = [&](TKoviChatManager*) { ++securitiesRead; };
    int errors = 0;
    petrov.Manager.OnError = [&](TKoviChatManager*) { ++errors; };
    ASSERT_TRUE(petrov.LogOn(server, "PETROV", "petrov1"));
    ASSERT_TRUE(PumpUntil([&] { return !config.isEmpty() && securitiesRead > 0; }, 5000));
    // A line end at the end of the file must not add an empty last line.
    EXPECT_FALSE(config.back().isEmpty()) << "the file's last line end starts no line";
    EXPECT_TRUE(petrov.Manager.Securities().startsWith("SECURITYID;NAME;")) << petrov.Manager.Securities().left(40).constData();
    // The securities file is read exactly once per log-on, and no error is raised on the way.
    EXPECT_EQ(securitiesRead, 1);
    EXPECT_EQ(errors, 0);
}

TEST_F(TTwoFirms, ARefusedTradeRequestReachesItsActionAndNotTheManager)
{
    int errors = 0;
    Petrov.Manager.OnError = [&](TKoviChatManager*) { ++errors; };
    std::vector<QString> replies;
    // The action receives either the reply frame or, when the frame is null, the error. Only the
    // error's message is kept for a refusal.
    const auto action = [&](const TKoviChatFrame* frame, const EKoviChatManagerError* error) {
        replies.push_back(frame ? QStringLiteral("ok") : error->Message());
    };
    Petrov.Manager.CancelTrade(7, action);
    TKoviChatCounterparty cp;
    cp.FirmID = "VOLGA";
    // The trade has no ticket and number 7, for which no trade exists. Replies come back in
    // request order, so index 1 belongs to this capture.
    Petrov.Manager.SendTrade(nullptr, 7, QDateTime::currentDateTime(), cp, trConfirmed, 0, action);
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 2; }, 5000));
    // No trade 7 exists to cancel or update: both are refused with the server's text and the command's name.
    EXPECT_TRUE(replies[0].contains("cmCancelTrade")) << replies[0].toStdString();
    EXPECT_TRUE(replies[1].contains("cmCaptureTrade")) << replies[1].toStdString();
    // Refusals go to the request's own action and never through OnError.
    EXPECT_EQ(errors, 0);
    // Even without an action, a refusal must not fall back to OnError.
    Petrov.Manager.CancelTrade(8, nullptr); // nobody to tell
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(errors, 0);
}

// A call whose request cannot be written must not stay "ringing" with no call id: it ends as
// cancelled, the caller learns it from the result and the reason, and nothing rings anywhere.
TEST_F(TTwoFirms, ACallThatCannotBeWrittenEndsCancelledAndSaysWhy)
{
    struct TCase {
        const char* Name;
        // Break puts the manager into the case's failing condition before the call is made.
        std::function<void()> Break;
        QString Reason;
    };
    const TCase cases[] = {
        {"the send queue is full",
         [&] {
             // The writer throws a queue-full transport error instead of returning. MakeCall must
             // turn that error into a cancelled talk and take its text as the reason.
             Petrov.Manager.SetCallRequestWriter([](const TCMCall&, int32_t) -> bool {
                 throw EKoviChatTransportError(transport_errors::E10QueueFull());
             });
         },
         transport_errors::E10QueueFull()},
        {"the session is over",
         [&] {
             // The default writer is restored before disconnecting. The failure then comes only
             // from having no session, and the later log-on can write normally.
             Petrov.Manager.SetCallRequestWriter(nullptr);
             Petrov.Manager.Disconnect();
             ASSERT_TRUE(PumpUntil([&] { return Petrov.Manager.IsDisconnected(); }, 5000));
         },
         GetConst("CallNotConnected")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Break();
        // Events are cleared after Break, so the check below sees only what MakeCall itself
        // raised.
        Petrov.Events.clear();
        const size_t finished = Petrov.Manager.FinishedTalks().size();
        auto talk = std::make_unique<TKoviChatTalk>(&Petrov.Manager, true);
        talk->SetCpFirm(Petrov.Manager.FindFirm("VOLGA"));
        TKoviChatTalk* raw = talk.get();
        // Whatever the call flags, a request that cannot be written makes MakeCall return false at
        // once, with no waiting on the event loop.
        EXPECT_FALSE(Petrov.Manager.MakeCall(std::move(talk), 1u << cfHardWord));
        EXPECT_EQ(Petrov.Manager.LastErrMsg(), c.Reason);
        EXPECT_EQ(raw->State(), tsIsCancelled);
        EXPECT_TRUE(Petrov.Manager.ActiveTalks().empty());
        // The failed talk is appended to the finished list straight away and is not left in the
        // active list.
        ASSERT_EQ(Petrov.Manager.FinishedTalks().size(), finished + 1);
        EXPECT_EQ(Petrov.Manager.FinishedTalks().back().get(), raw);
        // Only "outgoing" and then "end" are raised, with no cancel event.
        EXPECT_EQ(Petrov.Events, (std::vector<QString>{"outgoing", "end"}));
    }
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Smirnov.Incoming, nullptr) << "nothing rang";

    // Written, the call is reported so.
    ASSERT_TRUE(Petrov.LogOn(Server, "PETROV", "petrov1"));
    auto talk = std::make_unique<TKoviChatTalk>(&Petrov.Manager, true);
    talk->SetCpFirm(Petrov.Manager.FindFirm("VOLGA"));
    EXPECT_TRUE(Petrov.Manager.MakeCall(std::move(talk), 0));
    // With a working writer, MakeCall reports success and the call rings at Smirnov.
    EXPECT_TRUE(PumpUntil([&] { return Smirnov.Incoming != nullptr; }, 5000));
}

} // namespace
