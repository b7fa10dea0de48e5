/*
 * Drives the chat client against in-process servers and checks what reaches the owner's callbacks.
 * TLocalServer answers a complete logon, while TScriptedServer runs a per-test lambda that reads
 * and answers raw messages on the socket. TClientFixture records every state change and every
 * frame that no request callback claimed, so each test can compare replies routed to request
 * callbacks with frames handed to the owner. Calls that work asynchronously are followed by
 * PumpUntil, which processes events until a condition holds. Several tests reconnect from inside
 * the disconnect notification to check that a stop and a nested Connect do not interfere.
 */
#include "recording_listener.h"
#include "scripted_server.h"
#include "support/local_server.h"

#include "protocol/ansi.h"
#include "protocol/client.h"
#include "protocol/data_bodies.h"

#include <QCryptographicHash>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Every test connects to this address; the service string is the port of whichever server the test
// started.
const QString kLoopback = QStringLiteral("127.0.0.1");

// A client whose events are recorded.
struct TClientFixture {
    // Created with the fixture, so any connection ends when the test body returns.
    TKoviChatClient Client;
    // Every state the client reported, in order; Reached searches this whole history, not just the
    // current state.
    std::vector<TChatMarketState> States;
    // Message of the error passed with the latest state change, or empty when that change had no
    // error.
    QString LastReason;
    std::vector<std::pair<TChatMsgType, int32_t>> Unclaimed; // OnDataReceived: command and Ref

    TClientFixture()
    {
        // Timings are set before the handlers and before any Connect, so the first connection
        // already uses them.
        Client.SetTransportTimings(QuickLocalTimings());
        Client.OnStateChanged = [this](TKoviChatClient*, TChatMarketState s, const EKoviChatTransportError* r) {
            States.push_back(s);
            LastReason = r ? r->Message() : QString();
        };
        Client.OnDataReceived = [this](TKoviChatClient*, const TKoviChatFrame& f) {
            Unclaimed.emplace_back(f.MsgType(), f.Header.Ref);
        };
    }
    // True if the state occurred at any point, even if the client has since moved on.
    bool Reached(TChatMarketState s) const { return std::find(States.begin(), States.end(), s) != States.end(); }
    bool ConnectTo(const QString& service, const QString& user = QStringLiteral("PETROV"),
                   const QString& password = QStringLiteral("petrov1"))
    {
        Client.Connect(kLoopback, service, QStringLiteral("DEAL"), user, password, QStringLiteral("Russian"),
                       QStringLiteral("test"));
        // Stops at either outcome so that a refused logon returns false instead of waiting out the
        // pump limit.
        PumpUntil([&] { return Reached(msConnected) || Reached(msDisconnected); });
        // Tests the current state, not the history, so a handler that reconnects on msDisconnected
        // still makes this return false.
        return Client.State() == msConnected;
    }
};

// Builds one file record with zeros in every byte not written: number as big-endian 32-bit at 0,
// time as big-endian 64-bit at 4, fixed text fields at 12, 66 and 126 with widths 12, 60 and 30.
QByteArray FileRecord(int no, qint64 time, const QString& path, const QString& name)
{
    QByteArray r(kFileTableSize, '\0');
    WriteBE32(r.data(), no);
    WriteBE64(r.data() + 4, time);
    WriteFixedText(r.data() + 12, 12, QStringLiteral("DEAL"));
    WriteFixedText(r.data() + 66, 60, name);
    WriteFixedText(r.data() + 126, 30, path);
    return r;
}

// Builds a list reply: a header holding the record count and the record size as big-endian 32-bit
// words, then the records appended in order.
QByteArray List(int recordSize, const QList<QByteArray>& records)
{
    QByteArray body(kListHeaderSize, '\0');
    WriteBE32(body.data(), int(records.size()));
    WriteBE32(body.data() + 4, recordSize);
    for (const QByteArray& r : records)
        body += r;
    return body;
}

// Serves a fixed set of files the way the dealing server does, and records the requests.
struct TFileServer {
    std::vector<std::pair<int, int32_t>> Requests; // command, Address
    std::atomic<bool> Done = false;

    // Answers requests one at a time until cmLogoff, which gets an empty reply and ends the
    // session.
    void Serve(TZSocket& peer)
    {
        AcceptLogon(peer, true);
        for (;;) {
            const TRawMessage m = ReadRawMessage(peer);
            // Every request is recorded before it is answered, so the test can check which
            // requests the client sent and in what order.
            Requests.emplace_back(m.Header.MsgType, m.Header.Address);
            switch (m.Header.MsgType) {
            case cmFileList: // two versions of one file: the later must win
                // The 41 sent as Address is what the client later reports as FileSeqNum and sends
                // back when it asks for the list again.
                SendRawMessage(peer, cmFileList,
                               List(kFileTableSize, {FileRecord(7, 1700000500, QStringLiteral("FOND"), QStringLiteral("SECS")),
                                                     FileRecord(3, 1700000000, QStringLiteral("FOND"), QStringLiteral("SECS")),
                                                     FileRecord(1, 1700000000, QString(), QStringLiteral("CONFIG"))}),
                               41, m.Header.Ref);
                break;
            case cmGetFile:
                // Only file number 7 has content; any other number gets a cfBad reply whose body
                // is the error text.
                if (m.Header.Address == 7)
                    SendRawMessage(peer, cmGetFile, QByteArray("SECS content"), 7, m.Header.Ref);
                else
                    SendRawMessage(peer, cmGetFile, ansi::FromUnicode(QStringLiteral("нет файла")), m.Header.Address,
                                   m.Header.Ref, cfBad);
                break;
            case cmLogoff:
                SendRawMessage(peer, cmLogoff, QByteArray(), 0, m.Header.Ref);
                Done = true;
                return;
            default:
                // Any other command gets an empty cfBad reply carrying the request's Ref, so the
                // client is never left waiting.
                SendRawMessage(peer, TChatMsgType(m.Header.MsgType), QByteArray(), 0, m.Header.Ref, cfBad);
            }
        }
    }
};

struct TFileResult {
    bool Called = false;
    QString Name;
    QByteArray Content;
    QString Error;
};

// The action holds a reference to result, so result must outlive the request; Name and Content are
// filled only when a file is passed, and Error only when an error is passed.
TKoviChatClient::TFileAction Record(TFileResult& result)
{
    return [&result](TKoviChatFile* f, const EKoviChatClientError* e) {
        result.Called = true;
        if (f) {
            result.Name = f->FileName();
            result.Content = f->Content();
        }
        if (e)
            result.Error = e->Message();
    };
}

} // namespace

TEST(Client, KeepsTheLogonDataAndClearsItWhenStopped)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TClientFixture f;
    // The local server's logon reply supplies the firm and user data checked below.
    ASSERT_TRUE(f.ConnectTo(QString::number(server.UdpPort()))) << f.LastReason.toStdString();
    const TKoviChatClient& c = f.Client;
    EXPECT_EQ(c.Host(), kLoopback);
    EXPECT_EQ(c.MarketID(), QStringLiteral("DEAL"));
    EXPECT_EQ(c.UserID(), QStringLiteral("PETROV"));
    EXPECT_EQ(c.FirmID(), QStringLiteral("SEVB"));
    EXPECT_EQ(c.FirmCode(), QStringLiteral("SEVTORG"));
    EXPECT_EQ(c.FirmName(), QStringLiteral("Северный торговый банк"));
    EXPECT_EQ(c.UserName(), QStringLiteral("Петров Иван Сергеевич"));
    EXPECT_EQ(c.Language(), QStringLiteral("Russian"));
    EXPECT_TRUE(c.TestSystem());
    EXPECT_EQ(c.DaysToExpire(), 90);
    EXPECT_EQ(c.MaxMsgSize(), 500000);
    EXPECT_EQ(c.AccessMode(), amNormal);
    // Only checks that the session has a nonzero ID, since the value is chosen by the server.
    EXPECT_NE(c.SessionID(), 0);
    // Exactly one unclaimed frame: the logon reply itself, as no request callback claims it.
    EXPECT_TRUE(f.Unclaimed.size() == 1 && f.Unclaimed[0].first == cmLogon) << "the logon reply reaches the owner";

    f.Client.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return f.Reached(msDisconnected); }));
    // A disconnect the owner asked for reports no reason text.
    EXPECT_TRUE(f.LastReason.isEmpty()) << f.LastReason.toStdString();
    // Connecting again stops the ended transport first: the data of the old logon goes.
    f.Client.Connect(kLoopback, QString::number(TScriptedServer::UnusedPort()), QStringLiteral("DEAL"),
                     QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("English"), QString());
    // Checked right after Connect returns, before any pumping, so the clearing happens
    // synchronously inside Connect.
    EXPECT_EQ(f.Client.FirmID(), QString());
    EXPECT_EQ(f.Client.UserID(), QString());
    EXPECT_EQ(f.Client.MaxMsgSize(), 0);
}

TEST(Client, RepliesGoToTheirCallbacksAndEverythingElseToTheOwner)
{
    // Sends, in order: a mode change, a reply with a Ref nobody waits for, the real cfBad reply,
    // and a second mode change, so the test can check how each is routed and in what order.
    TScriptedServer server([](TZSocket& peer) {
        AcceptLogon(peer, true);
        const TRawMessage request = ReadRawMessage(peer);
        // An asynchronous message with Ref 0, which goes to the owner and switches the access mode
        // before the reply that follows it.
        SendRawMessage(peer, cmAsyncAccMode, QByteArray("S"), 0, 0);
        SendRawMessage(peer, cmFirms, List(72, {}), 5, request.Header.Ref + 1); // nobody waits for this Ref
        SendRawMessage(peer, cmFirms, ansi::FromUnicode(QStringLiteral("нет прав")), 0, request.Header.Ref, cfBad);
        SendRawMessage(peer, cmAsyncAccMode, QByteArray("X"), 0, 0);
        const TRawMessage logoff = ReadRawMessage(peer);
        SendRawMessage(peer, cmLogoff, QByteArray(), 0, logoff.Header.Ref);
    });
    TClientFixture f;
    ASSERT_TRUE(f.ConnectTo(server.Port()));
    // Drops the logon reply so that Unclaimed holds only the frames sent after the request.
    f.Unclaimed.clear();

    QString replyText;
    int32_t replyRef = 0;
    f.Client.Execute(cmFirms, QByteArray(), 0, [&](const TKoviChatFrame& frame) {
        // ReplyErrorText appends the command name in brackets to the error text from the body, as
        // the expected text shows.
        replyText = TKoviChatClient::ReplyErrorText(frame);
        replyRef = frame.Header.Ref;
        EXPECT_EQ(f.Client.AccessMode(), amStopped) << "the mode change before the reply is applied";
    });
    // The request stays registered until its reply arrives.
    EXPECT_EQ(f.Client.WaitingRequests(), 1);
    ASSERT_TRUE(PumpUntil([&] { return f.Unclaimed.size() == 3; }));
    EXPECT_EQ(replyText, QStringLiteral("нет прав [cmFirms]"));
    // The client is expected to pick request Refs from the thousand values starting at
    // -2147483647, one above the smallest int32.
    EXPECT_GE(replyRef, -2147483647);
    EXPECT_LE(replyRef, -2147483647 + 999);
    // Once the callback has run, the request key is released.
    EXPECT_EQ(f.Client.WaitingRequests(), 0);
    EXPECT_EQ(f.Unclaimed[0].first, cmAsyncAccMode);
    EXPECT_EQ(f.Unclaimed[1].first, cmFirms) << "a reply nobody waits for reaches the owner";
    EXPECT_EQ(f.Unclaimed[2].first, cmAsyncAccMode);
    EXPECT_EQ(f.Client.AccessMode(), amNormal) << "an unknown letter means normal";
}

TEST(Client, GetFileKnownAndLoadedKnownAndUnknown)
{
    // Declared before the server so it outlives the server thread that fills Requests.
    TFileServer files;
    TScriptedServer server([&](TZSocket& peer) { files.Serve(peer); });
    TClientFixture f;
    ASSERT_TRUE(f.ConnectTo(server.Port()));

    TFileResult unknown;
    // The name is not in any file list yet, so the client first asks for the full list (Address 0)
    // and then fetches the newer number 7.
    f.Client.GetFile(QStringLiteral("FOND/SECS"), 0, Record(unknown));
    ASSERT_TRUE(PumpUntil([&] { return unknown.Called; }));
    EXPECT_EQ(unknown.Error, QString());
    EXPECT_EQ(unknown.Name, QStringLiteral("FOND/SECS"));
    EXPECT_EQ(unknown.Content, QByteArray("SECS content"));
    EXPECT_EQ(f.Client.FileSeqNum(), 41);
    EXPECT_EQ(f.Client.FileList().Count(), 2) << "the older version of FOND/SECS was dropped";
    // Number 3 is the older record with the same path and name, so it is not kept.
    EXPECT_EQ(f.Client.FileList().Find(3), nullptr);
    ASSERT_EQ(files.Requests.size(), 2u);
    EXPECT_EQ(files.Requests[0], std::make_pair(int(cmFileList), 0));
    EXPECT_EQ(files.Requests[1], std::make_pair(int(cmGetFile), 7));

    TFileResult loaded;
    // Asking by number 7 finds the content from the first request, so no request is sent.
    f.Client.GetFile(QString(), 7, Record(loaded));
    EXPECT_TRUE(loaded.Called) << "a loaded file is handed over before GetFile returns";
    EXPECT_EQ(loaded.Content, QByteArray("SECS content"));

    TFileResult knownNotLoaded;
    // An empty path joins as a leading slash, so this names the CONFIG record; the server refuses
    // number 1 and its error text reaches the action.
    f.Client.GetFile(QStringLiteral("/CONFIG"), 0, Record(knownNotLoaded));
    ASSERT_TRUE(PumpUntil([&] { return knownNotLoaded.Called; }));
    EXPECT_EQ(knownNotLoaded.Error, QStringLiteral("нет файла [cmGetFile]"));

    TFileResult missing;
    // An unknown name makes the client ask for the list again and then report E21 when the name is
    // still missing.
    f.Client.GetFile(QStringLiteral("nope"), 0, Record(missing));
    ASSERT_TRUE(PumpUntil([&] { return missing.Called; }));
    EXPECT_EQ(missing.Error, QStringLiteral("E21: Файл 'nope' не найден на сервере"));
    // The second list request carries the saved FileSeqNum 41 instead of 0.
    EXPECT_EQ(files.Requests.back(), std::make_pair(int(cmFileList), 41)) << "asks only for what changed";

    TFileResult missingNo;
    f.Client.GetFile(QString(), 99, Record(missingNo));
    ASSERT_TRUE(PumpUntil([&] { return missingNo.Called; }));
    // When a lookup by number fails, the error shows the number after '#'.
    EXPECT_EQ(missingNo.Error, QStringLiteral("E21: Файл '#99' не найден на сервере"));

    TFileResult nothing;
    // Neither a name nor a valid number: the error is checked without pumping, so the action runs
    // before GetFile returns.
    f.Client.GetFile(QString(), -1, Record(nothing));
    EXPECT_EQ(nothing.Error, QStringLiteral("E21: Файл '<n/a>' не найден на сервере"));
    EXPECT_TRUE(f.Unclaimed.size() == 1) << "only the logon reply reached the owner";
}

TEST(Client, ChangePasswordSendsBothDigestsAndReportsTheOutcome)
{
    QByteArray body;
    TScriptedServer server([&](TZSocket& peer) {
        // The salt value comes from AcceptLogon, which is not shown here; the digest check below
        // depends on it.
        AcceptLogon(peer, true); // salt "saltsalt"
        TRawMessage request = ReadRawMessage(peer);
        body = request.Body;
        SendRawMessage(peer, cmChangePassword, ansi::FromUnicode(QStringLiteral("Пароль изменён")), 0, request.Header.Ref);
        request = ReadRawMessage(peer);
        SendRawMessage(peer, cmChangePassword, ansi::FromUnicode(QStringLiteral("Неверный пароль")), 0,
                       request.Header.Ref, cfBad);
        const TRawMessage logoff = ReadRawMessage(peer);
        SendRawMessage(peer, cmLogoff, QByteArray(), 0, logoff.Header.Ref);
    });
    TClientFixture f;
    ASSERT_TRUE(f.ConnectTo(server.Port(), QStringLiteral("PETROV"), QStringLiteral("old")));

    QStringList outcomes;
    auto record = [&](const QString& result, const EKoviChatClientError* e) {
        outcomes << (e ? u'!' + e->Message() : result);
    };
    // Both requests are sent before any reply arrives; the server answers them in order, the first
    // as success and the second with cfBad.
    f.Client.ChangePassword(QStringLiteral("old"), QStringLiteral("new"), record);
    f.Client.ChangePassword(QStringLiteral("bad"), QStringLiteral("new"), record);
    ASSERT_TRUE(PumpUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (QStringList{QStringLiteral("Пароль изменён"),
                                     QStringLiteral("!Неверный пароль [cmChangePassword]")}));

    // 44 bytes: the user name in a 12-byte fixed field, then two 16-byte MD5 digests.
    ASSERT_EQ(body.size(), 44);
    EXPECT_EQ(ReadFixedText(body.constData(), 12), QStringLiteral("PETROV"));
    auto md5 = [](const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); };
    // The old password is proven as MD5 of salt plus MD5 of password followed by user name; the
    // new one is sent as MD5 of password plus user name, without salt.
    EXPECT_EQ(body.mid(12, 16), md5(QByteArray("saltsalt") + md5("oldPETROV")));
    EXPECT_EQ(body.mid(28, 16), md5("newPETROV"));
}

TEST(Client, RefusesARequestWhenAllCallbackKeysAreTaken)
{
    std::atomic<int> received = 0;
    TScriptedServer server([&](TZSocket& peer) {
        AcceptLogon(peer, true);
        // Requests are never answered, so every Execute keeps its key until the test ends.
        for (;;) { // swallow requests without answering
            const TRawMessage m = ReadRawMessage(peer);
            if (m.Header.MsgType == cmLogoff) {
                SendRawMessage(peer, cmLogoff, QByteArray(), 0, m.Header.Ref);
                return;
            }
            ++received;
        }
    });
    TClientFixture f;
    ASSERT_TRUE(f.ConnectTo(server.Port()));
    // Fills the key space one request at a time; a send that fails is retried, so WaitingRequests
    // counts only requests that were queued.
    while (f.Client.WaitingRequests() < TKoviChatClient::kMaxWaitingRequests) {
        try {
            f.Client.Execute(cmFirms, QByteArray(), 0, [](const TKoviChatFrame&) {});
        } catch (const EKoviChatTransportError&) { // the send queue is full for a moment
            // A short sleep lets the transport drain its queue before the retry.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    try {
        f.Client.Execute(cmFirms, QByteArray(), 0, [](const TKoviChatFrame&) {});
        FAIL() << "a request beyond the key space was accepted";
    } catch (const EKoviChatClientError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("E24: "))) << e.what();
    }
    // The refused request did not take a key or change the count.
    EXPECT_EQ(f.Client.WaitingRequests(), TKoviChatClient::kMaxWaitingRequests);
    // Every accepted request reached the server, and the refused one never did.
    ASSERT_TRUE(PumpUntil([&] { return received == TKoviChatClient::kMaxWaitingRequests; })) << received;
}

TEST(Client, ReconnectingFromTheDisconnectHandlerIsSafe)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TClientFixture f;
    int connects = 0;
    f.Client.OnStateChanged = [&](TKoviChatClient* c, TChatMarketState s, const EKoviChatTransportError*) {
        f.States.push_back(s);
        // connects++ == 0 is true only on the first disconnect, so the handler reconnects exactly
        // once.
        if (s == msDisconnected && connects++ == 0) // reconnect once, from inside the notification
            c->Connect(kLoopback, QString::number(server.UdpPort()), QStringLiteral("DEAL"), QStringLiteral("BAKER"),
                       QStringLiteral("baker1"), QStringLiteral("English"), QString());
    };
    // The wrong password makes the first logon fail; ConnectTo returns false because the handler
    // has already started the next attempt.
    EXPECT_FALSE(f.ConnectTo(QString::number(server.UdpPort()), QStringLiteral("PETROV"), QStringLiteral("wrong")));
    ASSERT_TRUE(PumpUntil([&] { return f.Client.State() == msConnected; }));
    // The user and language come from the handler's Connect, not from the one that failed.
    EXPECT_EQ(f.Client.UserID(), QStringLiteral("BAKER"));
    EXPECT_EQ(f.Client.Language(), QStringLiteral("English"));
}

// A window's handler reconnects while an outer stop still waits on the old connection: the old
// transport lives until that wait has returned (checked under AddressSanitizer), and the
// handler's connection is the only new one.
TEST(Client, ReconnectingWhileAStopWaitsOpensOneConnection)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TClientFixture f;
    const QString service = QString::number(server.UdpPort());
    ASSERT_TRUE(f.ConnectTo(service));
    bool reconnected = false;
    // Installed after the first connection, so it acts only on the disconnect caused by the outer
    // Connect below.
    f.Client.OnStateChanged = [&](TKoviChatClient* c, TChatMarketState s, const EKoviChatTransportError*) {
        f.States.push_back(s);
        if (s == msDisconnected && !reconnected) {
            reconnected = true; // from inside the outer Connect's wait for the old transport
            c->Connect(kLoopback, service, QStringLiteral("DEAL"), QStringLiteral("BAKER"), QStringLiteral("baker1"),
                       QStringLiteral("English"), QString());
        }
    };
    // From here States holds only what the outer Connect and the handler cause.
    f.States.clear();
    f.Client.Connect(kLoopback, service, QStringLiteral("DEAL"), QStringLiteral("PETROV"), QStringLiteral("petrov1"),
                     QStringLiteral("Russian"), QString());
    // Checked right after Connect returns: the old transport's msDisconnected was delivered inside
    // that call.
    EXPECT_TRUE(reconnected);
    ASSERT_TRUE(PumpUntil([&] { return f.Client.State() == msConnected; }));
    // Keeps pumping for a while with no exit condition, so a second connection started later would
    // show in the counts below.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(f.Client.State(), msConnected);
    EXPECT_EQ(f.Client.UserID(), QStringLiteral("BAKER")) << "the newer request stands";
    // A single msConnecting shows that the outer Connect's own request was replaced by the
    // handler's and never started.
    EXPECT_EQ(std::count(f.States.begin(), f.States.end(), msConnecting), 1);
    EXPECT_EQ(std::count(f.States.begin(), f.States.end(), msDisconnected), 1);
    // Two successful logons: the first connection and the handler's, none from the outer request.
    EXPECT_EQ(server.Events().filter(QStringLiteral("logon-ok")).size(), 2);
}

// Stopping a connection delivers its own last notifications and nothing else: no timer, input or
// posted work of the window runs inside the stop.
TEST(Client, TheStopWaitRunsOnlyTheTransportsOwnNotifications)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TClientFixture f;
    ASSERT_TRUE(f.ConnectTo(QString::number(server.UdpPort())));
    QObject window;
    bool ranInsideTheStop = false;
    bool stopping = false;
    // Both the queued call and the zero-delay timer set the flag only if they run while stopping
    // is true, which is the case only during the Connect call below.
    QMetaObject::invokeMethod(&window, [&] { ranInsideTheStop = stopping; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &window, [&] { ranInsideTheStop = ranInsideTheStop || stopping; });
    f.States.clear();
    stopping = true;
    f.Client.Connect(kLoopback, QString::number(server.UdpPort()), QStringLiteral("DEAL"), QStringLiteral("PETROV"),
                     QStringLiteral("petrov1"), QStringLiteral("Russian"), QString());
    stopping = false;
    EXPECT_FALSE(ranInsideTheStop);
    // Only the states of the old connection appear inside the stop; the new connection's states
    // come later, while pumping.
    EXPECT_EQ(f.States, (std::vector<TChatMarketState>{msDisconnecting, msDisconnected}))
        << "the old connection's last notifications arrive within the stop";
    ASSERT_TRUE(PumpUntil([&] { return f.Client.State() == msConnected; }));
}

// An action that asks for another discovery while the client still waits for the one that ran
// it: each action is called once, nothing runs on a freed discovery.
TEST(Client, ADiscoveryStartedFromAnActionDuringAStopRunsToo)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TKoviChatClient client;
    client.SetTransportTimings(QuickLocalTimings());
    const QString service = QString::number(server.UdpPort());
    int first = 0, nested = 0, last = 0;
    // The first action starts a nested discovery while the client is still delivering the outer
    // result.
    client.DiscoverMarkets(kLoopback, service, [&](const QMap<QString, QString>*, const EKoviChatTransportError*) {
        ++first;
        client.DiscoverMarkets(kLoopback, service,
                               [&](const QMap<QString, QString>* m, const EKoviChatTransportError*) { nested += m ? 1 : 100; });
    });
    client.DiscoverMarkets(kLoopback, service,
                           [&](const QMap<QString, QString>* m, const EKoviChatTransportError*) { last += m ? 1 : 100; });
    ASSERT_TRUE(PumpUntil([&] { return last > 0; }));
    // Extra pumping after the last result so that any repeated call would still be counted.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(last, 1);
}

TEST(Client, DiscoversMarkets)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TKoviChatClient client;
    QStringList ids;
    QString error = QStringLiteral("not called");
    client.DiscoverMarkets(kLoopback, QString::number(server.UdpPort()),
                           [&](const QMap<QString, QString>* markets, const EKoviChatTransportError* e) {
                               error = e ? e->Message() : QString();
                               if (markets)
                                   ids = markets->keys();
                           });
    // The sentinel text changes only when the action runs, whether or not it reports an error.
    ASSERT_TRUE(PumpUntil([&] { return error != QStringLiteral("not called"); }));
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(ids.contains(QStringLiteral("DEAL")));
}
