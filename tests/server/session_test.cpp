// A dealer's connection to the local server over loopback: greeting, markets, logon, the
// connection commands, refusals, broken streams and pushing messages through the registry.

#include "server/server_session.h"
#include "support/local_server.h"
#include "test_client.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

const QString kFX = QStringLiteral("FX");
const QString kIvanov = QStringLiteral("IVANOV");
const QString kIvanovPassword = QStringLiteral("Пароль-1");
const QString kJones = QStringLiteral("JONES");
const QString kJonesPassword = QStringLiteral("long-password-15");

// Asserts that a reply exists, then checks its type, the cfOk flag, the echoed Ref and the body
// length. The ASSERT only leaves this helper, so callers that go on to read the reply's content
// wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
void ExpectOk(const TKoviChatFrame* reply, TChatMsgType type, int32_t ref, int length)
{
    ASSERT_NE(reply, nullptr) << "no reply";
    // The streamed name makes a wrong type print as a command name rather than only as an enum
    // value.
    EXPECT_EQ(reply->MsgType(), type) << CommandName(reply->MsgType()).toStdString();
    EXPECT_EQ(reply->Header.Flags, cfOk) << reply->ToString().toStdString();
    EXPECT_EQ(reply->Header.Ref, ref);
    EXPECT_EQ(reply->Length(), length);
}

// The refusal text only has to contain `text` as a substring. That lets cases give a distinctive
// fragment such as "salt" or "first message" instead of the full message.
void ExpectRefused(const TKoviChatFrame* reply, TChatMsgType type, int32_t ref, const QString& text)
{
    ASSERT_NE(reply, nullptr) << "no reply";
    EXPECT_EQ(reply->MsgType(), type) << CommandName(reply->MsgType()).toStdString();
    EXPECT_EQ(reply->Header.Flags, cfBad);
    EXPECT_EQ(reply->Header.Ref, ref);
    EXPECT_TRUE(reply->ToString().contains(text)) << reply->ToString().toStdString();
}

// Builds only an encoded header with arbitrary lengths and type, so the stream tests can send
// values that a well-formed sender would never produce: negative lengths, a type above the valid
// range, or a length with no body behind it.
QByteArray RawHeader(int32_t msgLen, int32_t uncLen, uint8_t msgType)
{
    TChatMsgHdr header;
    header.MsgLen = msgLen;
    header.UncLen = uncLen;
    header.MsgType = msgType;
    // The buffer starts zeroed and is exactly kHeaderSize bytes, so EncodeHeader writes into all
    // of it.
    QByteArray wire(kHeaderSize, '\0');
    EncodeHeader(header, wire.data());
    return wire;
}

// Each test owns at most one TLocalServer through fServer. Tests must call StartServer before
// Connect, LogOn or WaitForEvent, because all of them dereference fServer.
class SessionTest : public ::testing::Test {
protected:
    // Replaces any earlier server. If the server cannot start, the test fails with the server's
    // own error text.
    void StartServer(TLocalServerOptions options = {})
    {
        fServer = std::make_unique<TLocalServer>(TestConfig(), options);
        ASSERT_TRUE(fServer->Start()) << fServer->ErrorText().toStdString();
    }

    void Connect(TTestClient& client) { ASSERT_TRUE(client.Connect(fServer->TcpPort())); }

    // Connects, reads the greeting and logs on with the hashed form; returns the logon reply.
    std::unique_ptr<TKoviChatFrame> LogOn(TTestClient& client, const QString& user, const QString& password)
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void and this one returns the reply.
        EXPECT_TRUE(client.Connect(fServer->TcpPort()));
        // The salt comes from the greeting and must be read before the digest is built. The logon
        // goes out with ref 1, which every ExpectOk/ExpectRefused on a logon checks.
        const QByteArray salt = client.ReadSalt();
        client.Send(cmLogon, HashedLogonBody(kFX, user, ClientDigest(salt, password, user)), 1);
        // May return null if no reply arrives; ExpectOk and ExpectRefused report that as "no
        // reply".
        return client.Read();
    }

    void LogOnOk(TTestClient& client, const QString& user, const QString& password)
    {
        const auto reply = LogOn(client, user, password);
        // Every successful logon reply in these tests is 245 bytes long.
        ASSERT_NO_FATAL_FAILURE(ExpectOk(reply.get(), cmLogon, 1, 245));
    }

    // The server logs on its own thread, shortly after it answered.
    bool WaitForEvent(const QString& line)
    {
        // Polls every 5 ms until kWaitMs has passed. QStringList::contains matches whole elements,
        // so `line` must equal a logged event exactly, not just begin it.
        const QDeadlineTimer deadline(kWaitMs);
        do {
            if (fServer->Events().contains(line))
                return true;
            QThread::msleep(5);
        } while (!deadline.hasExpired());
        // The failure is non-fatal and lists every event logged so far, so a mismatch shows what
        // the server wrote instead.
        ADD_FAILURE() << "missing event: " << line.toStdString() << "\nhave:\n"
                      << fServer->Events().join(u'\n').toStdString();
        return false;
    }

    std::unique_ptr<TLocalServer> fServer;
};

} // namespace

TEST_F(SessionTest, GreetingCarriesAFreshEightByteSalt)
{
    StartServer();
    TTestClient first, second;
    Connect(first);
    Connect(second);
    // Two connections to one server get different salts, so a salt belongs to a connection and not
    // to the server.
    const QByteArray salt1 = first.ReadSalt();
    const QByteArray salt2 = second.ReadSalt();
    EXPECT_EQ(salt1.size(), 8);
    EXPECT_NE(salt1, salt2);
}

TEST_F(SessionTest, MarketsAsFirstMessageIsAnsweredAndTheConnectionIsNeverGreeted)
{
    // Delaying the greeting by a second lets the markets request arrive before the server greets,
    // which is the case under test.
    StartServer({.HelloDelayMs = 1000});
    TTestClient client;
    Connect(client);
    client.Send(cmMarkets, {}, 7);

    auto reply = client.Read();
    // 8 + 2 * 72 = 152 bytes: a 4-byte record count (2) and a 4-byte record size (72), then two
    // records. Each record starts with a 12-byte market code followed by a 60-byte name, so the
    // second record begins at 8 + 72 = 80.
    ASSERT_NO_FATAL_FAILURE(ExpectOk(reply.get(), cmMarkets, 7, 8 + 2 * 72));
    EXPECT_EQ(reply->Header.Address, 0);
    const char* list = reply->Content.constData();
    EXPECT_EQ(ReadBE32(list), 2);
    EXPECT_EQ(ReadBE32(list + 4), 72);
    EXPECT_EQ(ReadFixedText(list + 8, 12), kFX);
    EXPECT_EQ(ReadFixedText(list + 8 + 12, 60), QStringLiteral("Валютный рынок"));
    EXPECT_EQ(ReadFixedText(list + 8 + 72, 12), QStringLiteral("MM"));
    EXPECT_NO_THROW(ValidateFrame(*reply)); // the client's own checks of a list reply

    // Past the grace period no greeting follows, so there is no salt for a hashed logon.
    EXPECT_EQ(client.Read(2000), nullptr);
    client.Send(cmLogon, HashedLogonBody(kFX, kIvanov, ClientDigest({}, kIvanovPassword, kIvanov)), 1);
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(client.Read().get(), cmLogon, 1, QStringLiteral("salt")));
    client.Send(cmLogon, PlainLogonBody(kFX, kIvanov, kIvanovPassword), 1);
    ExpectOk(client.Read().get(), cmLogon, 1, 245);
}

TEST_F(SessionTest, AnotherFirstMessageIsPrecededByTheGreeting)
{
    // The delay of 10 seconds is longer than the reads here take. So the greeting that arrives
    // must have been sent because a non-markets request came first, not because the timer ran out;
    // it arrives ahead of the refusal.
    StartServer({.HelloDelayMs = 10000});
    TTestClient client;
    Connect(client);
    client.Send(cmHeartbeat, {}, 4);
    EXPECT_EQ(client.ReadSalt().size(), 8);
    ExpectRefused(client.Read().get(), cmHeartbeat, 4, QStringLiteral("Not logged on"));
}

TEST_F(SessionTest, HashedLogonReturnsTheDealersData)
{
    StartServer();
    TTestClient ivanov;
    const auto reply = LogOn(ivanov, kIvanov, kIvanovPassword);
    ASSERT_NO_FATAL_FAILURE(ExpectOk(reply.get(), cmLogon, 1, 245));
    EXPECT_EQ(reply->Header.Address, 0);
    // The 245-byte reply, by the offsets read here: 12-byte firm code, one byte at 12, three
    // big-endian 32-bit values at 13, 17 and 21, one byte at 25, 30-byte text at 26, 64-bit
    // session id at 56, one byte at 64, then 60, 60, 48 and 12-byte texts at 65, 125, 185 and 233.
    // 233 + 12 = 245.
    const char* r = reply->Content.constData();
    EXPECT_EQ(ReadFixedText(r, 12), QStringLiteral("ALFA"));
    EXPECT_EQ(r[12], 'N');
    EXPECT_EQ(ReadBE32(r + 13), 500000);
    EXPECT_EQ(ReadBE32(r + 17), 0x15);
    EXPECT_EQ(ReadBE32(r + 21), 7);
    EXPECT_EQ(r[25], 'R');
    EXPECT_EQ(ReadFixedText(r + 26, 30), QStringLiteral("Test dealing server"));
    const qint64 sessionID = ReadBE64(r + 56);
    EXPECT_NE(sessionID, 0);
    EXPECT_EQ(r[64], 'Y');
    EXPECT_EQ(ReadFixedText(r + 65, 60), QStringLiteral("Иванов Иван Иванович"));
    EXPECT_EQ(ReadFixedText(r + 125, 60), QStringLiteral("ivanov@alfa.example"));
    EXPECT_EQ(ReadFixedText(r + 185, 48), QStringLiteral("Альфа Тестовый Банк"));
    EXPECT_EQ(ReadFixedText(r + 233, 12), QStringLiteral("ALFATB"));
    // The event must carry the same session id the reply sent; conn=1 because this is the server's
    // first connection.
    WaitForEvent(QStringLiteral("logon-ok conn=1 user=\"IVANOV\" firm=\"ALFA\" session=%1 form=hashed").arg(sessionID));

    // An English dealer of a production system with an expired password, and a new session id.
    TTestClient jones;
    const auto other = LogOn(jones, kJones, kJonesPassword);
    ASSERT_NO_FATAL_FAILURE(ExpectOk(other.get(), cmLogon, 1, 245));
    const char* o = other->Content.constData();
    EXPECT_EQ(ReadFixedText(o, 12), QStringLiteral("BETA"));
    EXPECT_EQ(ReadBE32(o + 21), 0);
    EXPECT_EQ(o[25], 'E');
    EXPECT_EQ(o[64], 'N');
    // A second logon gets a different session id from the first.
    EXPECT_NE(ReadBE64(o + 56), sessionID);
}

TEST_F(SessionTest, UserIdsMatchWithoutLetterCase)
{
    StartServer();
    TTestClient client;
    // The client hashes the id as typed; the server must use it as received.
    const auto reply = LogOn(client, QStringLiteral("ivanov"), kIvanovPassword);
    ASSERT_NO_FATAL_FAILURE(ExpectOk(reply.get(), cmLogon, 1, 245));
    // The lower-case id still reaches IVANOV's record, shown by the firm code.
    EXPECT_EQ(ReadFixedText(reply->Content.constData(), 12), QStringLiteral("ALFA"));
}

TEST_F(SessionTest, PlainLogonWithoutGreeting)
{
    // With the greeting off, the client sends its logon straight away and reads no salt.
    StartServer({.Hello = false});
    struct TCase {
        QString user, password;
    };
    // The client cuts the plain password at 10 bytes; a Cyrillic password travels in the code page.
    const TCase cases[] = {{kJones, kJonesPassword}, {kIvanov, kIvanovPassword}, {QStringLiteral("Jones"), kJonesPassword}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        TTestClient client;
        Connect(client);
        client.Send(cmLogon, PlainLogonBody(kFX, c.user, c.password), 1);
        ExpectOk(client.Read().get(), cmLogon, 1, 245); // first message: no greeting in front of it
    }
}

TEST_F(SessionTest, RefusedLogonLeavesTheConnectionOpenForAnotherTry)
{
    struct TCase {
        const char* name;
        bool hello;
        // Each case builds its logon body from the salt of its connection. The salt is empty for
        // the server that does not greet.
        std::function<QByteArray(const QByteArray& salt)> body;
        const char* text;
    };
    const QString wrong = QStringLiteral("wrong");
    // "digest without salt" on the greeting server is simply a wrong digest and is refused as a
    // bad password. The same body sent to the non-greeting server ("hashed without greeting") is
    // refused with text about the salt instead.
    const TCase cases[] = {
        {"wrong password", true, [&](const QByteArray& s) { return HashedLogonBody(kFX, kIvanov, ClientDigest(s, wrong, kIvanov)); },
         "Invalid user ID or password"},
        {"digest without salt", true, [&](const QByteArray&) { return HashedLogonBody(kFX, kIvanov, ClientDigest({}, kIvanovPassword, kIvanov)); },
         "Invalid user ID or password"},
        {"unknown user", true, [&](const QByteArray& s) { return HashedLogonBody(kFX, QStringLiteral("PETROV"), ClientDigest(s, wrong, QStringLiteral("PETROV"))); },
         "Invalid user ID or password"},
        {"unknown market", true, [&](const QByteArray& s) { return HashedLogonBody(QStringLiteral("XX"), kIvanov, ClientDigest(s, kIvanovPassword, kIvanov)); },
         "Unknown market XX"},
        {"old version", true, [&](const QByteArray& s) { return HashedLogonBody(kFX, kIvanov, ClientDigest(s, kIvanovPassword, kIvanov), 6, 3); },
         "Protocol version 6.3 is not supported, 6.4 is required"},
        {"malformed", true, [&](const QByteArray&) { return QByteArray(40, 'x'); }, "Malformed logon request (40 bytes)"},
        {"hashed without greeting", false, [&](const QByteArray&) { return HashedLogonBody(kFX, kIvanov, ClientDigest({}, kIvanovPassword, kIvanov)); },
         "salt"},
        {"plain password wrong", false, [&](const QByteArray&) { return PlainLogonBody(kFX, kJones, QStringLiteral("long-pass")); },
         "Invalid user ID or password"},
        {"plain version", false, [&](const QByteArray&) { return PlainLogonBody(kFX, kJones, kJonesPassword, 5, 4); },
         "Protocol version 5.4 is not supported"},
    };
    // Two servers live through the whole loop, so each case connects to the kind it needs. Every
    // case uses a fresh connection.
    TLocalServer greeting(TestConfig()), plain(TestConfig(), {.Hello = false});
    ASSERT_TRUE(greeting.Start());
    ASSERT_TRUE(plain.Start());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestClient client;
        ASSERT_TRUE(client.Connect(c.hello ? greeting.TcpPort() : plain.TcpPort()));
        // The salt is kept so that the retry below can reuse it.
        const QByteArray salt = c.hello ? client.ReadSalt() : QByteArray();
        client.Send(cmLogon, c.body(salt), 1);
        ExpectRefused(client.Read().get(), cmLogon, 1, QString::fromUtf8(c.text));

        // The retry goes over the same connection with the same salt. This shows that one refusal
        // neither closes the connection nor makes its salt unusable.
        const QByteArray retry = c.hello ? HashedLogonBody(kFX, kIvanov, ClientDigest(salt, kIvanovPassword, kIvanov))
                                         : PlainLogonBody(kFX, kIvanov, kIvanovPassword);
        client.Send(cmLogon, retry, 1);
        ExpectOk(client.Read().get(), cmLogon, 1, 245);
    }
}

TEST_F(SessionTest, ThirdFailedLogonClosesTheConnection)
{
    StartServer();
    TTestClient client;
    Connect(client);
    const QByteArray salt = client.ReadSalt();
    // Every attempt reuses the greeting's salt with a wrong password. All three are refused with
    // the same text.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        client.Send(cmLogon, HashedLogonBody(kFX, kIvanov, ClientDigest(salt, QStringLiteral("guess"), kIvanov)), 1);
        ExpectRefused(client.Read().get(), cmLogon, 1, QStringLiteral("Invalid user ID or password"));
    }
    // The connection is found closed only after the third refusal has been read, so the refusal is
    // delivered before the close.
    EXPECT_TRUE(client.WaitClosed());
    WaitForEvent(QStringLiteral("logon-failed conn=1 user=\"IVANOV\" reason=\"wrong password\""));
    WaitForEvent(QStringLiteral("logon-limit conn=1 failures=3"));
}

TEST_F(SessionTest, LoggedOnConnection)
{
    StartServer();
    TTestClient client;
    ASSERT_NO_FATAL_FAILURE(LogOnOk(client, kIvanov, kIvanovPassword));

    client.Send(cmHeartbeat, {}, 4);
    ExpectOk(client.Read().get(), cmHeartbeat, 4, 0);

    // The digest is empty, yet the refusal is "Already logged on" rather than a bad-password
    // refusal. So the logged-on state is checked before the credentials.
    client.Send(cmLogon, HashedLogonBody(kFX, kIvanov, {}), 1);
    ExpectRefused(client.Read().get(), cmLogon, 1, QStringLiteral("Already logged on"));

    struct TCase {
        TChatMsgType type;
        int32_t ref;
        const char* text;
    };
    // cmMarkets is refused after logon with a text about the first message: markets are only
    // answered as a connection's first request.
    const TCase unsupported[] = {
        {cmBCCall, 33, "Command cmBCCall is not supported"},
        {cmFind, 16, "Command cmFind is not supported"},
        {cmMarkets, 5, "first message"},
    };
    for (const TCase& c : unsupported) {
        SCOPED_TRACE(c.text);
        client.Send(c.type, {}, c.ref);
        ExpectRefused(client.Read().get(), c.type, c.ref, QString::fromUtf8(c.text));
    }

    // Requests batched in one write, and one split into single bytes, are all answered in order.
    client.SendRaw(BuildMessage(cmHeartbeat, {}, 0, 40) + BuildMessage(cmHeartbeat, {}, 0, 41));
    ExpectOk(client.Read().get(), cmHeartbeat, 40, 0);
    ExpectOk(client.Read().get(), cmHeartbeat, 41, 0);
    // One write per byte makes the server put a header and its frame back together from many small
    // reads.
    for (const char byte : BuildMessage(cmHeartbeat, {}, 0, 42))
        client.SendRaw(QByteArray(1, byte));
    ExpectOk(client.Read().get(), cmHeartbeat, 42, 0);
}

TEST_F(SessionTest, LogoffIsAnsweredThenTheConnectionCloses)
{
    StartServer();
    TTestClient client;
    ASSERT_NO_FATAL_FAILURE(LogOnOk(client, kIvanov, kIvanovPassword));
    client.Send(cmLogoff, {}, 2);
    ExpectOk(client.Read().get(), cmLogoff, 2, 0);
    EXPECT_TRUE(client.WaitClosed());
    WaitForEvent(QStringLiteral("logoff conn=1 user=\"IVANOV\""));
    WaitForEvent(QStringLiteral("disconnected conn=1 user=\"IVANOV\""));
    // Starts at 1 so that the test fails if Invoke never runs the lambda. After the disconnect the
    // server must hold no sessions.
    size_t sessions = 1;
    fServer->Invoke([&](TDealingServer& server) { sessions = server.Sessions().size(); });
    EXPECT_EQ(sessions, 0u);
}

TEST_F(SessionTest, CommandsBeforeLogonAreRefused)
{
    StartServer({.Hello = false});
    TTestClient client;
    Connect(client);
    struct TCase {
        TChatMsgType type;
        int32_t ref;
        int32_t address;
        QByteArray body;
    };
    // Types, refs, addresses and body sizes all differ. The refusal depends on none of them, and
    // each refusal echoes its own ref.
    const TCase cases[] = {
        {cmHeartbeat, 4, 0, {}},
        {cmFirms, 9, 0, {}},
        {cmCall, 77, 0, QByteArray(55, '\0')},
        {cmTrades, 5, 12, QByteArray(8, '\0')},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(CommandName(c.type).toStdString());
        client.Send(c.type, c.body, c.ref, c.address);
        ExpectRefused(client.Read().get(), c.type, c.ref, QStringLiteral("Not logged on"));
    }
}

TEST_F(SessionTest, MalformedStreamClosesOnlyThatConnection)
{
    StartServer({.Hello = false});
    struct TCase {
        const char* name;
        QByteArray bytes;
    };
    // Each case runs on its own connection, so the server numbers them conn=1 through conn=7 in
    // this order.
    const TCase cases[] = {
        {"body above 500000 bytes", RawHeader(500001, 500001, cmLogon)},
        {"negative length", RawHeader(-1, -1, cmLogon)},
        {"body that does not inflate", RawHeader(4, 100, cmLogon) + QByteArray("junk")},
        {"command above 50", RawHeader(0, 0, 51)},
        {"negative uncompressed length", RawHeader(0, -1, cmLogon)},
        // Before logon nothing longer than a logon is read, let alone inflated.
        {"a long body before logon", RawHeader(2000, 2000, cmLogon) + QByteArray(2000, 'x')},
        {"inflating to 1 MB before logon", RawHeader(100, 1 << 20, cmLogon) + QByteArray(100, 'x')},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestClient client;
        Connect(client);
        client.SendRaw(c.bytes);
        EXPECT_TRUE(client.WaitClosed());
    }
    // Only the event's prefix is checked for each connection number, because the reason texts are
    // not pinned here.
    for (int conn = 1; conn <= int(std::size(cases)); ++conn) {
        const QString prefix = QStringLiteral("protocol-error conn=%1 reason=").arg(conn);
        const QDeadlineTimer deadline(kWaitMs);
        auto logged = [&] {
            const QStringList events = fServer->Events();
            return std::any_of(events.begin(), events.end(), [&](const QString& e) { return e.startsWith(prefix); });
        };
        while (!logged() && !deadline.hasExpired())
            QThread::msleep(5);
        EXPECT_TRUE(logged()) << prefix.toStdString();
    }

    // An eighth connection made after all seven were closed still logs on. This shows that the
    // broken streams did not stop the server.
    TTestClient healthy;
    Connect(healthy);
    healthy.Send(cmLogon, PlainLogonBody(kFX, kJones, kJonesPassword), 1);
    ExpectOk(healthy.Read().get(), cmLogon, 1, 245);
}

TEST_F(SessionTest, AsyncMessagesReachTheLoggedOnDealersOfOneFirm)
{
    StartServer();
    TTestClient ivanov, jones, notLoggedOn;
    ASSERT_NO_FATAL_FAILURE(LogOnOk(ivanov, kIvanov, kIvanovPassword));
    ASSERT_NO_FATAL_FAILURE(LogOnOk(jones, kJones, kJonesPassword));
    Connect(notLoggedOn);
    // Reading the salt leaves this connection positioned at its next reply, so its heartbeat below
    // reads the answer and not the greeting.
    notLoggedOn.ReadSalt();

    // Jones's logon brought his firm online, which Ivanov was told.
    const auto status = ivanov.Read();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->MsgType(), cmFirmStatus);

    // Both values start out wrong, so the test fails if Invoke never runs the lambda. The firm is
    // named in lower case while the logon reply shows "ALFA", and it is still found.
    int sent = -1;
    size_t alfaSessions = 0;
    fServer->Invoke([&](TDealingServer& server) {
        alfaSessions = server.FirmSessions(QStringLiteral("alfa")).size();
        sent = server.SendToFirm(QStringLiteral("alfa"), cmAsyncAdminMsg, QByteArray("notice"), 3);
    });
    EXPECT_EQ(alfaSessions, 1u);
    EXPECT_EQ(sent, 1);

    const auto pushed = ivanov.Read();
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->MsgType(), cmAsyncAdminMsg);
    // The address given to SendToFirm (3) comes through in the header's Address field.
    EXPECT_EQ(pushed->Header.Address, 3);
    EXPECT_EQ(pushed->Content, QByteArray("notice"));

    // Anything pushed to the others would arrive before the answer to their next request.
    jones.Send(cmHeartbeat, {}, 4);
    ExpectOk(jones.Read().get(), cmHeartbeat, 4, 0);
    notLoggedOn.Send(cmHeartbeat, {}, 4);
    ExpectRefused(notLoggedOn.Read().get(), cmHeartbeat, 4, QStringLiteral("Not logged on"));

    fServer->Invoke([&](TDealingServer& server) { sent = server.SendToAllDealers(cmAsyncAccMode, QByteArray("A")); });
    // Only the two logged-on dealers are counted; the connection that never logged on gets
    // nothing.
    EXPECT_EQ(sent, 2);
    for (TTestClient* dealer : {&ivanov, &jones}) {
        const auto frame = dealer->Read();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->MsgType(), cmAsyncAccMode);
    }
}

TEST_F(SessionTest, ConnectionsThatDoNotLogOnAreTimedOutAndCappedPerAddress)
{
    // With at most 3 pending connections per address, the three idle clients fill the limit. The
    // dealer already logged on takes no slot, since a fourth connection is refused only once the
    // idle ones are open.
    StartServer({.LogonTimeoutMs = 400, .MaxPendingPerAddress = 3});
    TTestClient dealer;
    ASSERT_NO_FATAL_FAILURE(LogOnOk(dealer, kIvanov, kIvanovPassword));
    TTestClient idle[3];
    for (TTestClient& client : idle)
        Connect(client);
    // A fourth connection from the same address waiting to log on is one too many.
    TTestClient extra;
    Connect(extra);
    // The refused connection gets no conn number; its event names the peer address, and the port
    // is left unchecked.
    EXPECT_TRUE(extra.WaitClosed());
    const auto refused = [&] {
        const QStringList events = fServer->Events();
        return std::any_of(events.begin(), events.end(), [](const QString& e) {
            return e.startsWith(QStringLiteral("connection-refused peer=127.0.0.1:")) &&
                   e.endsWith(QStringLiteral(" reason=\"3 connections from this address are not logged on\""));
        });
    };
    EXPECT_TRUE(refused());

    for (TTestClient& client : idle)
        EXPECT_TRUE(client.WaitClosed());
    // The logged-on dealer is conn=1, so the three idle clients are conn 2 to 4. Each is closed
    // 400 ms after connecting.
    for (int conn = 2; conn <= 4; ++conn)
        EXPECT_TRUE(WaitForEvent(QStringLiteral("logon-timeout conn=%1 ms=400").arg(conn)));
    // The logged-on dealer is not timed out, and new dealers get in again.
    dealer.Send(cmHeartbeat, {}, 4);
    ExpectOk(dealer.Read().get(), cmHeartbeat, 4, 0);
    TTestClient next;
    // Once the idle connections have timed out, the pending slots are free and a new dealer logs
    // on again.
    ASSERT_NO_FATAL_FAILURE(LogOnOk(next, kJones, kJonesPassword));
}

TEST_F(SessionTest, ADealerSendingMuchDoesNotKeepTheOthersWaiting)
{
    StartServer();
    TTestClient flood, other;
    ASSERT_NO_FATAL_FAILURE(LogOnOk(flood, kIvanov, kIvanovPassword));
    ASSERT_NO_FATAL_FAILURE(LogOnOk(other, kJones, kJonesPassword));
    // Each message is small on the wire and inflates to 400 kB (a call request of the wrong size,
    // refused with an event line).
    constexpr int kFrames = 200;
    // 400000 zero bytes compress to under 5000 bytes on the wire, so 200 frames inflate to about
    // 80 MB from a small write. The ASSERT keeps the test from quietly turning into a large send.
    const QByteArray big = BuildMessage(cmCall, QByteArray(400000, '\0'), 0, 7);
    ASSERT_LT(big.size(), 5000);
    flood.SendRaw(big.repeated(kFrames));
    // This 3-byte call is sent while the flood is still being worked through; its refusal must
    // come back without waiting for all 200 flood frames.
    other.Send(cmCall, QByteArray(3, '\0'), 8);
    ExpectRefused(other.Read().get(), cmCall, 8, QStringLiteral("Malformed call request"));

    const QString floodEvent = QStringLiteral("call-command-failed conn=1 ");
    const QString otherEvent = QStringLiteral("call-command-failed conn=2 ");
    // The flood gets four times the usual wait, because the server inflates and refuses 200
    // frames.
    const QDeadlineTimer deadline(4 * kWaitMs);
    const auto count = [&](const QStringList& events) {
        return std::count_if(events.begin(), events.end(), [&](const QString& e) { return e.startsWith(floodEvent); });
    };
    while (count(fServer->Events()) < kFrames && !deadline.hasExpired())
        QThread::msleep(10);
    const QStringList events = fServer->Events();
    ASSERT_EQ(count(events), kFrames);
    const auto otherAt = std::find_if(events.begin(), events.end(), [&](const QString& e) { return e.startsWith(otherEvent); });
    ASSERT_NE(otherAt, events.end());
    // Counts the flood's events logged before the other dealer's event. Fewer than 100 of the 200
    // means the other connection was served while the flood was still being processed.
    EXPECT_LT(count(QStringList(events.begin(), otherAt)), kFrames / 2) << "the other dealer waited for the flood";
}
