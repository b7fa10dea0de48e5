// Long talk and trade lists are applied a slice at a time while the event loop runs; whatever
// the connection brings meanwhile waits its turn, and a session that ends halfway keeps nothing
// of the rest. The server is scripted so that the messages follow each other exactly.
#include "protocol/recording_listener.h"
#include "protocol/scripted_server.h"
#include "support/local_server.h"

#include "core/manager.h"
#include "protocol/client.h"
#include "protocol/data_bodies_talks.h"
#include "protocol/data_bodies_trades.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A list as the server sends it: the envelope big-endian, then the records.
template <class T>
QByteArray WireList(const std::vector<T>& records)
{
    QByteArray body(kListHeaderSize, '\0');
    WriteBE32(body.data(), int32_t(records.size()));
    WriteBE32(body.data() + 4, T::kSize);
    for (const T& r : records)
        body += r.Encode();
    return body;
}

TCMTalkTable Talk(int talkNo)
{
    TCMTalkTable r;
    r.TalkNo = talkNo;
    r.StartDate = QDateTime(QDate(2024, 3, 15), QTime(9, 30));
    r.EndDate = QDateTime(QDate(2024, 3, 15), QTime(9, 40));
    r.Status = 'F';
    r.User1.UserID = "SMIRNOV";
    r.Firm1.FirmID = "VOLGA";
    r.User2.UserID = "ORLOV";
    r.Firm2.FirmID = "BANKA";
    return r;
}

TCMTradeTable Trade(int tradeNo, char status, int talkNo = 0)
{
    TCMTradeTable r;
    r.TradeNo = tradeNo;
    r.TalkNo = talkNo;
    r.Status = status;
    r.Firm.FirmID = "BANKA";
    r.CpFirmID = "VOLGA";
    return r;
}

std::vector<TCMTradeTable> Trades(int from, int count)
{
    std::vector<TCMTradeTable> trades;
    for (int no = from; no < from + count; ++no)
        trades.push_back(Trade(no, 'E'));
    return trades;
}

struct TSend {
    TChatMsgType Type;
    QByteArray Body;
    int32_t Address;
};

// Logs the dealer on, waits for the requests of his session (the trade list is asked for last),
// sends `sends`, then either drops the connection or answers the logoff.
TScriptedServer::TScript Serve(std::vector<TSend> sends, bool drop, std::atomic<bool>* dropped = nullptr)
{
    return [sends = std::move(sends), drop, dropped](TZSocket& peer) {
        AcceptLogon(peer, true);
        while (ReadRawMessage(peer).Header.MsgType != cmTrades) {
        }
        for (const TSend& s : sends)
            SendRawMessage(peer, s.Type, s.Body, s.Address, 0);
        if (drop) {
            if (dropped)
                *dropped = true;
            return;
        }
        for (;;) {
            const TRawMessage m = ReadRawMessage(peer);
            if (m.Header.MsgType == cmLogoff) {
                SendRawMessage(peer, cmLogoff, QByteArray(), 0, m.Header.Ref);
                return;
            }
        }
    };
}

struct TLists : testing::Test {
    TKoviChatManager Manager;
    bool SawSlicing = false;
    QTimer Watch;

    TLists()
    {
        Manager.ChatClient()->SetTransportTimings(QuickLocalTimings());
        Manager.SetListSliceMs(0); // one record a pass
        Manager.OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
        // Another event of the loop between two records: the list did not hold the loop.
        QObject::connect(&Watch, &QTimer::timeout, [this] { SawSlicing = SawSlicing || Manager.IsApplyingList(); });
        Watch.start(0);
    }
    bool LogOn(const TScriptedServer& server)
    {
        Manager.DoConnect("127.0.0.1", server.Port(), "ORLOV", "orlov1");
        return PumpUntil([&] { return Manager.IsConnected(); }, 5000);
    }
    // Runs `after` right after the manager has taken the message of that command.
    void After(TChatMsgType type, std::function<void()> after)
    {
        TKoviChatClient* client = Manager.ChatClient();
        client->OnDataReceived = [type, after = std::move(after), handle = client->OnDataReceived](
                                     TKoviChatClient* sender, const TKoviChatFrame& frame) {
            handle(sender, frame);
            if (frame.MsgType() == type)
                after();
        };
    }
};

// The ticket of the list's last trade, sent right behind the list, and a change of that trade
// pushed after it, are applied after the whole list: neither is overwritten nor lost, though the list takes 200 passes
// of the event loop.
TEST_F(TLists, WhatArrivesDuringAListIsAppliedAfterIt)
{
    std::vector<TCMTalkTable> talks;
    for (int no = 1; no <= 20; ++no)
        talks.push_back(Talk(no));
    std::vector<TCMTradeTable> page = Trades(1, 200);
    page.back().TalkNo = 3;
    TCMTradeTable cancelled = page.back();
    cancelled.Status = 'C';
    TScriptedServer server(Serve({{cmTalks, WireList(talks), 20},
                                  {cmTrades, WireList(page), 200},
                                  {cmTradeBody, QByteArray(R"({"DEAL":"FX"})"), 200},
                                  {cmTrades, WireList(std::vector{cancelled}), 201}},
                                 false));
    ASSERT_TRUE(LogOn(server));
    ASSERT_TRUE(PumpUntil([&] { return Manager.TradesSeqNum() == 201 && !Manager.IsApplyingList(); }, 10000));
    PumpUntil([] { return false; }, 50);

    EXPECT_TRUE(SawSlicing);
    ASSERT_EQ(Manager.Trades().size(), 200u);
    EXPECT_EQ(Manager.FinishedTalks().size(), 20u);
    EXPECT_EQ(Manager.TalksSeqNum(), 20);
    TKoviChatTrade* trade = Manager.FindTrade(200);
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->Status(), trCancelled) << "the pushed change was overwritten by the list before it";
    EXPECT_TRUE(trade->HasTicket()) << "the ticket came before its trade and was dropped";
    EXPECT_EQ(trade->Talk(), Manager.FindFinishedTalk(3)) << "the trades came before their talks";
    Manager.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return Manager.IsDisconnected(); }, 5000));
    EXPECT_EQ(server.Failure(), "");
}

// The dealer logging off, or the server dropping him, halfway through a long list: the rest of
// it is dropped, as is a later page of the old session, and the next session holds only its own
// trades.
TEST_F(TLists, ASessionEndingHalfwayThroughAListKeepsNothingOfTheRest)
{
    for (const bool serverDrops : {false, true}) {
        SCOPED_TRACE(serverDrops ? "the server drops the dealer" : "the dealer logs off");
        std::atomic<bool> dropped = false;
        auto old = std::make_unique<TScriptedServer>(
            Serve({{cmTrades, WireList(Trades(1, 2000)), 2000}, {cmTrades, WireList(Trades(2001, 10)), 2010}},
                  serverDrops, &dropped));
        After(cmTrades, [&] {
            if (!serverDrops) {
                Manager.Disconnect();
                return;
            }
            // The dealer learns of the drop only after the list: the transport knows already.
            for (int waited = 0; !Manager.ChatClient()->SessionEnding() && waited < 5000; waited += 5)
                QThread::msleep(5);
        });
        ASSERT_TRUE(LogOn(*old));
        ASSERT_TRUE(PumpUntil([&] { return Manager.IsDisconnected(); }, 10000));
        EXPECT_FALSE(Manager.IsApplyingList());
        EXPECT_EQ(Manager.Trades().size(), 1u) << "only the first slice went in";
        EXPECT_EQ(Manager.FindTrade(2001), nullptr);
        old.reset();

        Manager.ChatClient()->OnDataReceived = [this](TKoviChatClient* s, const TKoviChatFrame& f) {
            Manager.HandleFrame(s, f);
        };
        TScriptedServer next(Serve({{cmTrades, WireList(Trades(9001, 3)), 3}}, false));
        ASSERT_TRUE(LogOn(next));
        ASSERT_TRUE(PumpUntil([&] { return Manager.TradesSeqNum() == 3; }, 10000));
        PumpUntil([] { return false; }, 50);
        ASSERT_EQ(Manager.Trades().size(), 3u);
        EXPECT_EQ(Manager.Trades().front()->TradeNo(), 9001);
        Manager.Disconnect();
        ASSERT_TRUE(PumpUntil([&] { return Manager.IsDisconnected(); }, 5000));
    }
}

} // namespace
