// A manager logged on to the local dealing server: the talk reads the logon data through it.
#include "talk_fixture.h"

#include "protocol/client.h"
#include "protocol/recording_listener.h"
#include "support/local_server.h"

#include <gtest/gtest.h>

namespace {

// A talk fixture that also logs on to a TLocalServer, so talks can read the dealer and firm from a
// live session.
struct TLoggedOn : TTalkFixture {
    TLocalServer Server;

    // Returns false if the server does not start, or if the manager is not connected within 5000
    // ms.
    bool LogOn(const QString& user = QStringLiteral("PETROV"), const QString& password = QStringLiteral("petrov1"))
    {
        if (!Server.Start())
            return false;
        Manager.ChatClient()->SetTransportTimings(QuickLocalTimings());
        // No session data: the firms stay the pending ones these cases add to.
        Manager.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = false; };
        // Connects through the chat client directly, over the server's UDP port, rather than
        // through DoConnect.
        Manager.ChatClient()->Connect(QStringLiteral("127.0.0.1"), QString::number(Server.UdpPort()),
                                      QStringLiteral("DEAL"), user, password, QStringLiteral("Russian"),
                                      QStringLiteral("test"));
        // The client's own events are the manager's; a failed logon costs the pump's time limit.
        return PumpUntil([&] { return Manager.IsConnected(); }, 5000);
    }
    // Ends the session, so each case starts from a disconnected client.
    ~TLoggedOn() { Manager.ChatClient()->Disconnect(); }
};

TEST(ManagerSession, LocalTalksBelongToTheLoggedOnDealerAndFirm)
{
    TLoggedOn f;
    ASSERT_TRUE(f.LogOn());
    EXPECT_EQ(f.Manager.ThisUserID(), "PETROV");
    EXPECT_EQ(f.Manager.ThisFirmID(), "SEVB");
    EXPECT_TRUE(f.Manager.TestSystem());

    // A talk created as the dealer's own (true) takes the logged-on user and the very firm object
    // the manager found.
    TKoviChatTalk mine(&f.Manager, true);
    EXPECT_EQ(mine.ThisUserID(), "PETROV");
    ASSERT_NE(mine.ThisFirm(), nullptr);
    EXPECT_EQ(mine.ThisFirm(), f.Manager.FindFirm("SEVB"));
    mine.SetState(tsTalk);
    EXPECT_TRUE(mine.IsMyTalk());
    EXPECT_TRUE(mine.HasWord());
    EXPECT_TRUE(mine.CanSendMsg());

    // A colleague's talk listed by the server: seen, never spoken in.
    TKoviChatTalk colleagues(&f.Manager, false);
    // Created as not own (false), a talk with a colleague's user as this party is shown but never
    // spoken in, even when running.
    colleagues.SetThisParty(f.Manager.FindFirm("SEVB"), "KOZLOVA", QString(), QString());
    colleagues.SetState(tsTalk);
    EXPECT_FALSE(colleagues.IsMyTalk());
    EXPECT_FALSE(colleagues.HasWord());
    EXPECT_FALSE(colleagues.HasTextWord());
    EXPECT_FALSE(colleagues.CanSendMsg());
}

TEST(ManagerSession, TheBrokersNameFollowsTheTestSystemOfTheSession)
{
    TLoggedOn f;
    ASSERT_TRUE(f.LogOn());
    // In this test-system session, a firm named KOVI counts as a currency broker and one named
    // KOVI CURR does not.
    EXPECT_TRUE(f.Manager.FindOrAddFirm("B1", "KOVI", "")->IsCurrencyMakler());
    EXPECT_FALSE(f.Manager.FindOrAddFirm("B2", "KOVI CURR", "")->IsCurrencyMakler());
}

TEST(ManagerSession, TicketEditingIsAnnouncedOnceInARunningTalk)
{
    TLoggedOn f;
    ASSERT_TRUE(f.LogOn());
    TKoviChatTalk talk(&f.Manager, true);
    talk.SetCallID(77);

    talk.SetState(tsCall);
    talk.SetTicketIsChanging(true);
    // While the talk only rings, nothing is sent.
    EXPECT_TRUE(f.Sent.empty()) << "only in a running talk";
    talk.SetTicketIsChanging(false);

    talk.SetState(tsTalk);
    // Sent[0] is this command, so the editing notice lands at Sent[1].
    talk.WriteCommand('m', "outstanding"); // "v" waits for nothing, so it leaves anyway
    talk.SetTicketIsChanging(true);
    // Setting the flag a second time sends nothing more: Sent holds just the command and one 'v'.
    talk.SetTicketIsChanging(true);
    ASSERT_EQ(f.Sent.size(), 2u);
    EXPECT_EQ(f.Sent[1].Cmd, 'v');
    EXPECT_EQ(f.Sent[1].Text, QString());
    // The notice goes to the talk's call id and carries no text.
    EXPECT_EQ(f.Sent[1].Address, 77);
    // Only 'm' waits for confirmation, because the 'v' notice is not queued for any reply.
    EXPECT_EQ(talk.CommandToConfirm(), std::deque<char>{'m'});
}

} // namespace

TEST(ManagerSession, EveryStateOfTheConnectionIsAnnounced)
{
    TLoggedOn f;
    std::vector<TChatMarketState> states;
    f.Manager.OnConStateChanged = [&](TKoviChatManager* m) { states.push_back(m->State()); };
    ASSERT_TRUE(f.LogOn());
    f.Manager.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return f.Manager.IsDisconnected(); }, 5000));
    // At least connecting, connected and disconnected are announced, in that order at the ends;
    // other states may fall between them.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), msConnecting);
    EXPECT_EQ(states[1], msConnected);
    EXPECT_EQ(states.back(), msDisconnected);
}
