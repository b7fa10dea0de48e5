/*
 * Drives the transport and discovery end to end against two kinds of peer: TLocalServer, which
 * also answers UDP discovery probes, and TScriptedServer, whose scripts send exact, stale or
 * malformed bytes. Each test starts the transport's thread, pumps the main event loop with
 * PumpUntil until the recording listener reaches a state, then checks the order of states, the
 * final error text, the delivered frames or what the peer received. QuickTimings shortens the
 * discovery, greeting and idle waits so a failing case shows up in seconds rather than after the
 * production intervals.
 */
#include "recording_listener.h"
#include "scripted_server.h"
#include "support/local_server.h"

#include "protocol/ansi.h"
#include "protocol/transport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");
const QString kMarket = QStringLiteral("DEAL");

// Short waits so the tests never sit through the production intervals.
TTransportTimings QuickTimings()
{
    TTransportTimings t;
    t.DiscoveryAttempts = 2;
    t.DiscoveryWait = 200;
    t.HelloWait = 300;
    t.IdleWait = 100;
    return t;
}

// The service is a port number: the UDP one for discovery against TLocalServer, or the scripted
// server's TCP port, which discovery never answers.
std::unique_ptr<TKoviChatTransport> MakeTransport(TRecordingListener& listener, const QString& servers,
                                                  const QString& service, const QString& user = QStringLiteral("PETROV"),
                                                  const QString& password = QStringLiteral("petrov1"))
{
    auto t = std::make_unique<TKoviChatTransport>(&listener, 5000, servers, service, kMarket, user, password,
                                                  QStringLiteral("Russian"), QStringLiteral("KOVI Dealing test 64-bit"));
    // Timings are set before start(), so the thread uses them from its first step.
    t->SetTimings(QuickTimings());
    return t;
}

using States = std::vector<TChatMarketState>;

} // namespace

TEST(Transport, DiscoversLogsOnWithTheSaltedDigestAndLogsOffCleanly)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start()) << server.ErrorText().toStdString();
    TRecordingListener listener;
    // The UDP probe finds the TCP port: the service names the UDP port only.
    auto transport = MakeTransport(listener, kLoopback, QString::number(server.UdpPort()));
    transport->start();
    // Waiting for either end state lets a failed connection stop at the next assertion with its
    // reason, instead of timing out here.
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msConnected) || listener.Reached(msDisconnected); }));
    ASSERT_TRUE(listener.Reached(msConnected)) << listener.FinalReason().toStdString();
    EXPECT_EQ(transport->Host(), kLoopback);

    // The logon reply is delivered to the listener as an ordinary frame, the only one so far, and
    // carries Ref 1, the Ref the scripted servers also answer the logon with.
    ASSERT_EQ(listener.Frames.size(), 1u);
    const TKoviChatFrame& logon = *listener.Frames[0];
    EXPECT_EQ(logon.MsgType(), cmLogon);
    EXPECT_EQ(logon.Length(), 245);
    EXPECT_EQ(logon.Header.Ref, 1);
    EXPECT_EQ(ReadFixedText(logon.Content.constData(), 12), QStringLiteral("SEVB"));

    // A heartbeat written by hand travels as soon as it is queued and its reply comes back.
    EXPECT_TRUE(transport->Write(cmHeartbeat, QByteArray(), 0, 4, -1));
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(cmHeartbeat) == 1; }));

    transport->Terminate();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }));
    transport->wait();
    // msDisconnecting appears only when Terminate ends the connection; a rejected logon, a failed
    // connection or malformed input skip it.
    EXPECT_EQ(listener.StateSequence(), (States{msConnecting, msConnected, msDisconnecting, msDisconnected}));
    // A clean logoff reports no error on any state.
    for (const auto& s : listener.States)
        EXPECT_FALSE(s.HasReason) << s.Reason.toStdString();
    EXPECT_TRUE(listener.OnMainThread);
}

TEST(Transport, FallsBackToThePlainLogonWithoutAGreeting)
{
    TLocalServer server(TLocalServerOptions{false, 0});
    ASSERT_TRUE(server.Start());
    TRecordingListener listener;
    auto transport = MakeTransport(listener, kLoopback, QString::number(server.UdpPort()));
    transport->start();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msConnected) || listener.Reached(msDisconnected); }));
    // The transport must still connect when the server sends no greeting, after the greeting wait
    // runs out.
    EXPECT_TRUE(listener.Reached(msConnected)) << listener.FinalReason().toStdString();
}

TEST(Transport, RejectedLogonEndsWithTheServersText)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TRecordingListener listener;
    auto transport = MakeTransport(listener, kLoopback, QString::number(server.UdpPort()), QStringLiteral("PETROV"),
                                   QStringLiteral("wrong"));
    transport->start();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }));
    // A rejected logon goes straight from msConnecting to msDisconnected: msConnected is never
    // reported and the failed reply is not delivered as a frame.
    EXPECT_EQ(listener.StateSequence(), (States{msConnecting, msDisconnected}));
    EXPECT_FALSE(listener.FinalReason().isEmpty());
    EXPECT_TRUE(listener.Frames.empty());
}

TEST(Transport, LogonBodiesAndDiscardingBeforeTheReply)
{
    // The same script runs twice: with a greeting the transport must send the 105-byte salted
    // logon, without one the 38-byte plain logon.
    for (bool greet : {true, false}) {
        SCOPED_TRACE(greet ? "hashed" : "plain");
        QByteArray logonBody;
        TScriptedServer server([&](TZSocket& peer) {
            if (greet)
                SendRawMessage(peer, cmAsyncHello, QByteArray("12345678"), 0, 0);
            const TRawMessage logon = ReadRawMessage(peer);
            logonBody = logon.Body;
            // Two messages before the reply are not delivered.
            SendRawMessage(peer, cmAsyncAdminMsg, QByteArray(20, 'x'), 0, 0);
            // Ref 7 does not match the logon's Ref 1, so this reply is stale and, like the admin
            // message before it, must be dropped; only the reply with Ref 1 reaches the listener.
            SendRawMessage(peer, cmLogon, QByteArray("stale"), 0, 7);
            SendRawMessage(peer, cmLogon, ValidLogonReply(), 0, 1);
            const TRawMessage logoff = ReadRawMessage(peer);
            SendRawMessage(peer, cmLogoff, QByteArray(), 0, logoff.Header.Ref);
        });
        TRecordingListener listener;
        auto transport = MakeTransport(listener, kLoopback, server.Port(), QStringLiteral("Ivanov"),
                                       QStringLiteral("секрет-длиннее-десяти"));
        transport->start();
        ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msConnected) || listener.Reached(msDisconnected); }));
        transport->Terminate();
        ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }));
        server.Join();
        EXPECT_EQ(server.Failure(), "");
        EXPECT_FALSE(listener.States.back().HasReason) << listener.FinalReason().toStdString();
        ASSERT_EQ(listener.Frames.size(), 1u);
        EXPECT_EQ(listener.Frames[0]->Length(), 245);

        if (greet) {
            ASSERT_EQ(logonBody.size(), 105);
            EXPECT_EQ(ReadBE16(logonBody.constData()), 6);
            EXPECT_EQ(ReadBE16(logonBody.constData() + 2), 4);
            EXPECT_EQ(ReadFixedText(logonBody.constData() + 4, 12), kMarket);
            EXPECT_EQ(ReadFixedText(logonBody.constData() + 16, 12), QStringLiteral("Ivanov"));
            // The digest is worked out here step by step: MD5 of the password followed by the user
            // name, then MD5 of the greeting's eight bytes followed by that first digest, expected
            // at offset 28.
            const QByteArray d1 = QCryptographicHash::hash(QStringLiteral("секрет-длиннее-десятиIvanov").toUtf8(),
                                                           QCryptographicHash::Md5);
            EXPECT_EQ(logonBody.mid(28, 16), QCryptographicHash::hash(QByteArray(QByteArray("12345678") + d1),
                                                                      QCryptographicHash::Md5));
            EXPECT_EQ(logonBody[44], 'R');
            EXPECT_EQ(ReadFixedText(logonBody.constData() + 45, 60), QStringLiteral("KOVI Dealing test 64-bit"));
        } else {
            ASSERT_EQ(logonBody.size(), 38);
            EXPECT_EQ(ReadFixedText(logonBody.constData(), 12), kMarket);
            EXPECT_EQ(ReadFixedText(logonBody.constData() + 12, 12), QStringLiteral("Ivanov"));
            // The plain body keeps only the first ten characters of the password.
            EXPECT_EQ(ReadFixedText(logonBody.constData() + 24, 10), QStringLiteral("секрет-дли"));
            EXPECT_EQ(ReadBE16(logonBody.constData() + 34), 6);
            EXPECT_EQ(ReadBE16(logonBody.constData() + 36), 4);
        }
    }
}

TEST(Transport, ABurstOfWritesLeavesWithoutIdleWaits)
{
    std::atomic<int> arrived = 0;
    TScriptedServer server([&](TZSocket& peer) {
        AcceptLogon(peer, true);
        for (;;) { // no replies: only the wake-ups of Write make the messages leave
            const TRawMessage m = ReadRawMessage(peer);
            if (m.Header.MsgType == cmLogoff) {
                SendRawMessage(peer, cmLogoff, QByteArray(), 0, m.Header.Ref);
                return;
            }
            ++arrived;
        }
    });
    TRecordingListener listener;
    auto transport = MakeTransport(listener, kLoopback, server.Port());
    TTransportTimings timings = QuickTimings();
    timings.IdleWait = 20000; // a message left behind by the wake-up would wait this long
    transport->SetTimings(timings);
    transport->start();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msConnected); }));
    for (int i = 0; i < 8; ++i)
        transport->Write(cmFirms, QByteArray(), 0, i, -1);
    // The 10-second limit is below the 20-second IdleWait, so any message that left only after an
    // idle wait fails this check.
    EXPECT_TRUE(PumpUntil([&] { return arrived == 8; }, 10000)) << arrived;
    transport->Terminate();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }, 30000));
}

TEST(Transport, HeartbeatsOnlyAfterTheIdleTime)
{
    std::vector<qint64> heartbeatsAt;
    QElapsedTimer clock;
    TScriptedServer server([&](TZSocket& peer) {
        AcceptLogon(peer, true);
        // Timing starts after the logon, so the gaps are measured between heartbeats on a
        // connection that is already up.
        clock.start();
        for (;;) {
            const TRawMessage m = ReadRawMessage(peer);
            if (m.Header.MsgType == cmLogoff) {
                SendRawMessage(peer, cmLogoff, QByteArray(), 0, m.Header.Ref);
                return;
            }
            // Only heartbeats with Ref 4 are timed, the Ref the first test also writes by hand;
            // the script answers every message, so the listener counts the replies.
            if (m.Header.MsgType == cmHeartbeat && m.Header.Ref == 4)
                heartbeatsAt.push_back(clock.elapsed());
            SendRawMessage(peer, TChatMsgType(m.Header.MsgType), QByteArray(), 0, m.Header.Ref);
        }
    });
    TRecordingListener listener;
    auto transport = MakeTransport(listener, kLoopback, server.Port());
    // With a 300 ms heartbeat timeout the check below allows 50 ms of scheduling slack: a gap
    // under 250 ms means a heartbeat left before the connection had been idle long enough.
    transport->SetHeartbeatTimeout(300);
    transport->start();
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(cmHeartbeat) >= 3; }));
    transport->Terminate();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }));
    server.Join();
    ASSERT_GE(heartbeatsAt.size(), 3u);
    for (size_t i = 1; i < heartbeatsAt.size(); ++i)
        EXPECT_GE(heartbeatsAt[i] - heartbeatsAt[i - 1], 250) << "a heartbeat came before the idle time";
}

TEST(Transport, MalformedInputEndsTheConnectionWithItsError)
{
    struct Case {
        const char* name;
        std::function<void(TZSocket&)> misbehave;
        QString reason;
    };
    // Each case logs on normally, then sends one bad thing; the transport must end with exactly
    // the given reason and deliver only the logon reply. The bomb case passes the 16-byte length
    // but declares 2147483647 bytes after unpacking, and that declared size is what the error
    // reports.
    const Case cases[] = {
        {"negative length", [](TZSocket& p) { SendRawHeader(p, cmTalkBody, -5, -5); },
         QStringLiteral("E11: От сервера получен пакет недопустимой длины: -5 байт(а)")},
        {"length above 500000", [](TZSocket& p) { SendRawHeader(p, cmTalkBody, 500001, 500001); },
         QStringLiteral("E11: От сервера получен пакет недопустимой длины: 500001 байт(а)")},
        {"decompression bomb", [](TZSocket& p) { SendRawHeader(p, cmTalkBody, 16, 0x7FFFFFFF); },
         QStringLiteral("E11: От сервера получен пакет недопустимой длины: 2147483647 байт(а)")},
        {"command above 50", [](TZSocket& p) { SendRawHeader(p, 77, 0, 0); },
         QStringLiteral("E09: Сервер вернул неизвестный пакет с типом 0x4D")},
        {"short list envelope",
         [](TZSocket& p) { SendRawMessage(p, cmFirms, QByteArray(7, '\0'), 0, 0); },
         QStringLiteral("E22: Неверный формат таблицы 'cmFirms'")},
        {"wrong message size", [](TZSocket& p) { SendRawMessage(p, cmAsyncAccMode, QByteArray("NN"), 0, 0); },
         QStringLiteral("E20: Неверный размер 2 (должно быть 1) сообщения 'cmAsyncAccMode' (0x16)")},
        {"closed in the middle of a frame",
         [](TZSocket& p) {
             // The header promises ten bytes but only three follow; the script then returns and
             // the server thread drops its socket in the middle of the frame.
             SendRawHeader(p, cmTalkBody, 10, 10);
             p.WriteBuffer("abc", 3);
         },
         QStringLiteral("Stream read error")},
        {"body that does not inflate",
         [](TZSocket& p) {
             // Four bytes that claim to unpack to 100: the inflate fails, and the error names both
             // sizes.
             SendRawHeader(p, cmTalkBody, 4, 100);
             p.WriteBuffer("zzzz", 4);
         },
         QStringLiteral("E23: Не удалось распаковать пакет 'cmTalkBody' (4 байт(а), ожидалось 100 после распаковки)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script captures c by reference, which holds because the server is destroyed, joining
        // its thread, before the loop moves on.
        TScriptedServer server([&](TZSocket& peer) {
            AcceptLogon(peer, true);
            c.misbehave(peer);
        });
        TRecordingListener listener;
        auto transport = MakeTransport(listener, kLoopback, server.Port());
        transport->start();
        ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }));
        // A connection broken after the logon goes from msConnected straight to msDisconnected,
        // with no msDisconnecting.
        EXPECT_EQ(listener.StateSequence(), (States{msConnecting, msConnected, msDisconnected}));
        EXPECT_EQ(listener.FinalReason(), c.reason);
        EXPECT_EQ(listener.Count(cmLogon), 1);
        EXPECT_EQ(listener.Frames.size(), 1u) << "the bad message is not delivered";
    }
}

TEST(Transport, ValidListsAndFailedRepliesAreDelivered)
{
    TScriptedServer server([](TZSocket& peer) {
        AcceptLogon(peer, true);
        // An empty list: an eight-byte envelope whose first four bytes stay zero and whose second
        // four hold 72, which ListRecCount and ListRecSize read back as 0 and 72.
        QByteArray emptyList(8, '\0');
        WriteBE32(emptyList.data() + 4, 72);
        SendRawMessage(peer, cmFirms, emptyList, 3, 10);
        // cfBad marks a failed reply: its body is the error text in ANSI, delivered as a frame and
        // decoded by ToString, and the connection stays up.
        SendRawMessage(peer, cmTalks, ansi::FromUnicode(QStringLiteral("нет доступа")), 0, 11, cfBad);
        const TRawMessage logoff = ReadRawMessage(peer);
        SendRawMessage(peer, cmLogoff, QByteArray(), 0, logoff.Header.Ref);
    });
    TRecordingListener listener;
    auto transport = MakeTransport(listener, kLoopback, server.Port());
    transport->start();
    // Three frames: the logon reply, the list and the failed reply.
    ASSERT_TRUE(PumpUntil([&] { return listener.Frames.size() == 3; }));
    transport->Terminate();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }));
    const TKoviChatFrame& firms = *listener.Frames[1];
    EXPECT_EQ(firms.MsgType(), cmFirms);
    EXPECT_EQ(firms.Header.Address, 3);
    EXPECT_EQ(ListRecCount(firms), 0);
    EXPECT_EQ(ListRecSize(firms), 72);
    const TKoviChatFrame& failed = *listener.Frames[2];
    EXPECT_FALSE(failed.Success());
    EXPECT_EQ(failed.ToString(), QStringLiteral("нет доступа"));
    EXPECT_FALSE(listener.States.back().HasReason);
}

TEST(Transport, FindsNoServerOrCannotConnect)
{
    struct Case {
        const char* name;
        QString servers;
        QString service;
        QString reasonStart;
    };
    // A port with nothing listening, so every connection attempt is refused.
    const QString closedPort = QString::number(TScriptedServer::UnusedPort());
    const Case cases[] = {
        {"no address at all", QString(), closedPort, transport_errors::NoServer() + u' '},
        {"name that does not resolve", QStringLiteral("no-such-host.invalid"), closedPort,
         transport_errors::NoServer() + QStringLiteral(" \r\nESocketError: Socket error 11001 (WSAHOST_NOT_FOUND)")},
        {"connection refused after the fallback", QStringLiteral(" 127.0.0.1 , 127.0.0.2"), closedPort,
         QStringLiteral("Socket error 10061 (WSAECONNREFUSED)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingListener listener;
        auto transport = MakeTransport(listener, c.servers, c.service);
        transport->start();
        ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }));
        EXPECT_EQ(listener.StateSequence(), (States{msConnecting, msDisconnected}));
        EXPECT_TRUE(listener.FinalReason().startsWith(c.reasonStart)) << listener.FinalReason().toStdString();
    }
}

TEST(Transport, FallbackConnectsToTheFirstAddressAtTheService)
{
    // Nothing answers UDP at this port, so discovery fails and the transport connects to the first
    // listed address at the service port, with no greeting, after the greeting wait.
    TScriptedServer server([](TZSocket& peer) {
        AcceptLogon(peer, false);
        const TRawMessage logoff = ReadRawMessage(peer);
        SendRawMessage(peer, cmLogoff, QByteArray(), 0, logoff.Header.Ref);
    });
    TRecordingListener listener;
    auto transport = MakeTransport(listener, QStringLiteral("127.0.0.1,127.0.0.2"), server.Port());
    transport->start();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msConnected) || listener.Reached(msDisconnected); }));
    EXPECT_TRUE(listener.Reached(msConnected)) << listener.FinalReason().toStdString();
    EXPECT_EQ(transport->Host(), kLoopback);
}

TEST(Transport, SendQueueLimits)
{
    TRecordingListener listener;
    // The transport is never started, so every write only queues.
    TKoviChatTransport transport(&listener, 1000, kLoopback, QStringLiteral("1"), kMarket, QStringLiteral("u"),
                                 QStringLiteral("p"), QStringLiteral("English"), QString());
    transport.SetDebugMode(false);
    // Not connected: queued, but reported as not sent.
    EXPECT_FALSE(transport.Write(cmHeartbeat, QByteArray(), 0, 4, 0)) << "0 queued: queues";
    EXPECT_FALSE(transport.Write(cmHeartbeat, QByteArray(), 0, 4, 0)) << "1 queued: dropped";
    // Ten writes with no limit bring the queue to eleven, its capacity; the twelfth throws
    // E10QueueFull.
    for (int i = 0; i < 10; ++i)
        transport.Write(cmFirms, QByteArray(), 0, 0, -1);
    try {
        transport.Write(cmTalks, QByteArray(), 0, 0, -1);
        FAIL() << "a twelfth message was queued";
    } catch (const EKoviChatTransportError& e) {
        EXPECT_EQ(e.Message(), transport_errors::E10QueueFull());
    }
    // In debug mode the same error lists the rejected type and every queued one by index. The
    // write with limit 5 is dropped silently since eleven are queued, so the next write throws and
    // Queue[10] is still the last cmFirms.
    transport.SetDebugMode(true);
    try {
        transport.Write(cmTalks, QByteArray(), 0, 0, 5);
        transport.Write(cmTalks, QByteArray(), 0, 0, -1);
        FAIL() << "a twelfth message was queued";
    } catch (const EKoviChatTransportError& e) {
        EXPECT_TRUE(e.Message().startsWith(transport_errors::E10QueueFull() + QStringLiteral("\r\nMsgType: cmTalks\r\nQueue[0]: cmHeartbeat\r\nQueue[1]: cmFirms")))
            << e.what();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\r\nQueue[10]: cmFirms")));
    }
}

TEST(Discovery, AsksTheServerForItsMarkets)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    std::unique_ptr<TKoviChatDiscovery::TMarkets> markets;
    // A sentinel text separates a call with no error, which sets an empty reason, from no call at
    // all.
    QString reason = QStringLiteral("not called");
    TKoviChatDiscovery discovery(5000, kLoopback, QString::number(server.UdpPort()),
                                 [&](std::unique_ptr<TKoviChatDiscovery::TMarkets> m,
                                     std::unique_ptr<EKoviChatTransportError> r) {
                                     markets = std::move(m);
                                     reason = r ? r->Message() : QString();
                                 });
    discovery.SetTimings(QuickTimings());
    discovery.start();
    ASSERT_TRUE(PumpUntil([&] { return reason != QStringLiteral("not called"); }));
    EXPECT_EQ(reason, QString());
    ASSERT_TRUE(markets);
    EXPECT_TRUE(markets->contains(kMarket));
}

TEST(Discovery, ReportsAServerThatAnswersSomethingElse)
{
    TScriptedServer server([](TZSocket& peer) {
        // Discovery's request over TCP is read and answered with a greeting instead of the market
        // list, and the error must name the type received.
        ReadRawMessage(peer);
        SendRawMessage(peer, cmAsyncHello, QByteArray("12345678"), 0, 0);
    });
    QString reason;
    bool called = false;
    TKoviChatDiscovery discovery(5000, kLoopback, server.Port(),
                                 [&](std::unique_ptr<TKoviChatDiscovery::TMarkets> m,
                                     std::unique_ptr<EKoviChatTransportError> r) {
                                     called = true;
                                     EXPECT_FALSE(m);
                                     reason = r ? r->Message() : QString();
                                 });
    discovery.SetTimings(QuickTimings());
    discovery.start();
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    EXPECT_EQ(reason, QStringLiteral("E08: Ожидался список доступных рынков, получен пакет cmAsyncHello"));
}

TEST(Transport, IgnoresAnAnswerThatDoesNotRepeatTheProbeOrIsNotTwentyBytes)
{
    const struct {
        const char* What;
        bool RepeatsTheProbe;
        int Size;
    } cases[] = {
        {"does not repeat the probe", false, 20},
        {"longer than the answer", true, 24}, // the system would cut it to 20 without a word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TScriptedServer server([](TZSocket& peer) {
            AcceptLogon(peer, true);
            const TRawMessage logoff = ReadRawMessage(peer);
            SendRawMessage(peer, cmLogoff, QByteArray(), 0, logoff.Header.Ref);
        });
        // A stranger on the service's UDP port answers every probe, naming a port where nothing
        // listens.
        TZUdpSocket stranger(server.Port());
        std::atomic<int> probes = 0;
        std::atomic<bool> done = false;
        std::thread answering([&] {
            stranger.SetTimeout(50);
            while (!done) {
                char probe[32];
                sockaddr_in from{};
                // Only 18-byte datagrams count as probes; the 50 ms receive timeout lets the loop
                // notice done.
                if (stranger.RecvFrom(probe, sizeof probe, from) != 18)
                    continue;
                ++probes;
                // The answer copies the probe, spoiled in its first byte in one case, padded to
                // Size, with bytes 18 and 19 naming a port where nothing listens. Since the
                // transport still connects, it must have ignored the answer and used the service
                // port.
                QByteArray answer(probe, 18);
                if (!c.RepeatsTheProbe)
                    answer[0] = 'X';
                answer.append(c.Size - 18, '\0');
                WriteBE16(answer.data() + 18, int16_t(TScriptedServer::UnusedPort()));
                stranger.SendToRaw(answer.constData(), int(answer.size()), from);
            }
        });
        TRecordingListener listener;
        auto transport = MakeTransport(listener, kLoopback, server.Port());
        transport->start();
        ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msConnected) || listener.Reached(msDisconnected); }));
        EXPECT_TRUE(listener.Reached(msConnected)) << listener.FinalReason().toStdString();
        EXPECT_EQ(probes, QuickTimings().DiscoveryAttempts) << "one probe a round, every round";
        // The answering thread uses stranger by reference, so it is stopped and joined before the
        // loop body ends and destroys stranger.
        transport.reset();
        done = true;
        answering.join();
    }
}

TEST(Transport, AStopRequestDoesNotCutTheWaitForTheGreeting)
{
    QByteArray logonBody;
    TScriptedServer server([&](TZSocket& peer) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600)); // the greeting comes late
        logonBody = AcceptLogon(peer, true);
        const TRawMessage logoff = ReadRawMessage(peer);
        SendRawMessage(peer, cmLogoff, QByteArray(), 0, logoff.Header.Ref);
    });
    TRecordingListener listener;
    auto transport = MakeTransport(listener, kLoopback, server.Port());
    TTransportTimings timings = QuickTimings();
    timings.DiscoveryAttempts = 0; // straight to the TCP connection
    // The 3000 ms greeting wait outlasts the server's 600 ms delay; Terminate comes about 200 ms
    // into that wait and must not cut it short, so the salted logon still goes out and the full
    // logon and logoff sequence follows.
    timings.HelloWait = 3000;
    transport->SetTimings(timings);
    transport->start();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msConnecting); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    transport->Terminate(); // while the thread waits for the greeting
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }));
    server.Join();
    EXPECT_EQ(logonBody.size(), 105) << "the salted logon, not the plain one";
    EXPECT_EQ(listener.StateSequence(), (States{msConnecting, msConnected, msDisconnecting, msDisconnected}));
}

TEST(Transport, TheLogonGoesFirstEvenWhenSomethingWasQueuedBefore)
{
    std::vector<int> arrived;
    TScriptedServer server([&](TZSocket& peer) {
        AcceptLogon(peer, true); // throws unless the first message is the logon
        for (;;) {
            const TRawMessage m = ReadRawMessage(peer);
            arrived.push_back(m.Header.MsgType);
            SendRawMessage(peer, TChatMsgType(m.Header.MsgType), QByteArray(), 0, m.Header.Ref);
            if (m.Header.MsgType == cmLogoff)
                return;
        }
    });
    TRecordingListener listener;
    auto transport = MakeTransport(listener, kLoopback, server.Port());
    // Before start, Write queues and returns false; the transport must still send the logon first,
    // or AcceptLogon throws and the script records a failure.
    EXPECT_FALSE(transport->Write(cmHeartbeat, QByteArray(), 0, 4, -1)) << "queued, not sent yet";
    transport->start();
    ASSERT_TRUE(PumpUntil([&] { return listener.Count(cmHeartbeat) == 1 || listener.Reached(msDisconnected); }));
    transport->Terminate();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }));
    server.Join();
    EXPECT_EQ(server.Failure(), "");
    // The server sees the queued heartbeat, then the logoff, and nothing else.
    EXPECT_EQ(arrived, (std::vector<int>{cmHeartbeat, cmLogoff}));
}

// The main thread keeps the send queue full while the connection ends: the logoff still goes out
// and the end is clean, as for the logon.
TEST(Transport, TheLogoffGoesOutWhateverTheQueueHolds)
{
    std::atomic<bool> loggedOff = false;
    TScriptedServer server([&](TZSocket& peer) {
        AcceptLogon(peer, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the client's sends back up
        for (;;) {
            const TRawMessage m = ReadRawMessage(peer);
            if (m.Header.MsgType == cmLogoff) {
                SendRawMessage(peer, cmLogoff, QByteArray(), 0, m.Header.Ref);
                loggedOff = true;
                return;
            }
        }
    });
    TRecordingListener listener;
    auto transport = MakeTransport(listener, kLoopback, server.Port());
    TTransportTimings timings = QuickTimings();
    timings.DiscoveryAttempts = 0;
    transport->SetTimings(timings);
    transport->start();
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msConnected) || listener.Reached(msDisconnected); }));
    ASSERT_TRUE(listener.Reached(msConnected));
    // Large, incompressible messages fill the socket and then the queue.
    QByteArray body(400000, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char(std::rand());
    const auto fill = [&] {
        try {
            transport->Write(cmHeartbeat, body, 0, 4, -1);
            return false;
        } catch (const EKoviChatTransportError&) {
            return true; // full
        }
    };
    QElapsedTimer spent;
    spent.start();
    // Writes until Write throws because the queue is full, or 2 seconds pass.
    while (!fill() && spent.elapsed() < 2000) {
    }
    transport->Terminate();
    while (transport->isRunning() && spent.elapsed() < 8000)
        fill(); // every room the thread makes is taken at once
    ASSERT_TRUE(PumpUntil([&] { return listener.Reached(msDisconnected); }));
    // An empty final reason shows the connection ended with a clean logoff rather than a send
    // error.
    EXPECT_EQ(listener.FinalReason(), QString());
    EXPECT_TRUE(loggedOff);
    server.Join();
}
