// The operator's console: each command's answer, the pushes it makes, and the program reading
// its standard input.

#include "dealer_client.h"
#include "test_client.h"

#include "server/server_console.h"

#include "protocol/ansi.h"
#include "protocol/data_bodies.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Market id passed at every logon in these tests.
const QString kFX = QStringLiteral("FX");

// Each test starts with a running server and with IVANOV of ALFA and JONES of BETA logged on over
// raw connections. Nothing is waiting at either connection, so any message read later was caused
// by the test itself.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer.Start()) << fServer.ErrorText().toStdString();
        // Order matters here. ALFA is already online when JONES logs on, so he is pushed nothing,
        // while IVANOV gets the one firm-status push for BETA that is drained below.
        for (auto [client, user, password] : {std::tuple(&fIvanov, QStringLiteral("IVANOV"), QStringLiteral("Пароль-1")),
                                              std::tuple(&fJones, QStringLiteral("JONES"), QStringLiteral("long-password-15"))}) {
            const auto reply = client->LogOn(fServer.TcpPort(), kFX, user, password);
            ASSERT_TRUE(reply && reply->Header.Flags == cfOk);
        }
        // Jones's logon brought BETA online, which Ivanov was told.
        ASSERT_EQ(fIvanov.Read()->MsgType(), cmFirmStatus);
    }

    // Runs the command against the server object through Invoke and returns what the lambda
    // stored. The answer is read only after Invoke returns, so the test depends on the command
    // having run by then.
    TConsoleAnswer Run(const QString& line)
    {
        TConsoleAnswer answer;
        fServer.Invoke([&](TDealingServer& server) { answer = RunConsoleCommand(server, line); });
        return answer;
    }

    // For commands that must answer with exactly one line and leave the console running. Failures
    // are recorded without stopping the test, and an empty answer gives an empty string.
    QString RunOne(const QString& line)
    {
        const TConsoleAnswer answer = Run(line);
        EXPECT_EQ(answer.Lines.size(), 1) << answer.Lines.join(u'\n').toStdString();
        EXPECT_FALSE(answer.Quit);
        return answer.Lines.value(0);
    }

    TLocalServer fServer{TestConfig()};
    TTestClient fIvanov, fJones;
};

// Nothing more was pushed: the answer to a heartbeat is the next message.
void ExpectNothingPushed(TTestClient& client)
{
    // The heartbeat queues behind anything already pushed, so the first message read is either a
    // stray push or the heartbeat's own answer.
    client.Send(cmHeartbeat, {}, 4);
    const auto next = client.Read();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->MsgType(), cmHeartbeat) << "pushed: " << CommandName(next->MsgType()).toStdString();
}

} // namespace

TEST_F(ConsoleTest, MistakesAreAnsweredWithAnErrorLine)
{
    struct TCase {
        QString line;
        QString answer;
    };
    // Covers an unknown command, missing or bad arguments, text one character over the 255 limit,
    // text the single-byte code page cannot hold, and a firm absent from the test configuration.
    // Each must give a single error line.
    const TCase cases[] = {
        {QStringLiteral("launch"), QStringLiteral("error unknown command \"launch\"; type help")},
        {QStringLiteral("accmode"), QStringLiteral("error accmode: the mode must be N (normal), A (administrators only) or S (stopped)")},
        {QStringLiteral("accmode X"), QStringLiteral("error accmode: the mode must be N (normal), A (administrators only) or S (stopped)")},
        {QStringLiteral("adminmsg"), QStringLiteral("error adminmsg: the message text is missing")},
        {QStringLiteral("adminmsg ") + QString(256, u'ж'), QStringLiteral("error adminmsg: the text is 256 characters long, at most 255 fit")},
        {QStringLiteral("adminmsg 北京"), QStringLiteral("error adminmsg: the text has characters outside the Windows-1251 code page")},
        {QStringLiteral("adminmsg-firm"), QStringLiteral("error adminmsg-firm: the firm id is missing")},
        {QStringLiteral("adminmsg-firm GAMMA hello"), QStringLiteral("error adminmsg-firm: unknown firm \"GAMMA\"")},
        {QStringLiteral("adminmsg-firm ALFA"), QStringLiteral("error adminmsg-firm: the message text is missing")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(RunOne(c.line), c.answer);
    }
    EXPECT_TRUE(RunOne(QStringLiteral("help")).startsWith(QStringLiteral("ok commands: accmode N|A|S, adminmsg TEXT")));
    // A line of spaces is no command and gets no answer at all, not even an error.
    EXPECT_TRUE(Run(QStringLiteral("   ")).Lines.isEmpty());
    // Run rather than RunOne, since RunOne expects Quit to stay false.
    const TConsoleAnswer quit = Run(QStringLiteral("quit"));
    EXPECT_EQ(quit.Lines, QStringList{QStringLiteral("ok quit")});
    EXPECT_TRUE(quit.Quit);
    ExpectNothingPushed(fIvanov);
    ExpectNothingPushed(fJones);
}

TEST_F(ConsoleTest, PushesReachTheDealersTheyAreFor)
{
    // The mode letter is taken in either case, and dealers counts the sessions told, here both
    // fixture dealers.
    EXPECT_EQ(RunOne(QStringLiteral("accmode s")), QStringLiteral("ok accmode=S dealers=2"));
    for (TTestClient* dealer : {&fIvanov, &fJones}) {
        const auto pushed = dealer->Read();
        ASSERT_NE(pushed, nullptr);
        EXPECT_EQ(pushed->MsgType(), cmAsyncAccMode);
        EXPECT_EQ(pushed->Header.Ref, 0);
        EXPECT_EQ(pushed->Content, QByteArray("S"));
    }
    // Later logons are told the mode too.
    TTestClient late;
    // A second session of IVANOV is accepted. Byte 12 of its logon reply carries the current mode,
    // so a dealer logging on after the change still learns it.
    const auto reply = late.LogOn(fServer.TcpPort(), kFX, QStringLiteral("IVANOV"), QStringLiteral("Пароль-1"));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Content.at(12), 'S');

    const QString text = QStringLiteral("Внимание: торги будут остановлены в 18:45");
    EXPECT_EQ(RunOne(QStringLiteral("adminmsg ") + text), QStringLiteral("ok adminmsg dealers=3"));
    for (TTestClient* dealer : {&fIvanov, &fJones, &late}) {
        const auto pushed = dealer->Read();
        ASSERT_NE(pushed, nullptr);
        EXPECT_EQ(pushed->MsgType(), cmAsyncAdminMsg);
        // The body is 13 zero bytes followed by the text in the single-byte code page.
        EXPECT_EQ(pushed->Content, QByteArray(13, '\0') + ansi::FromUnicode(text));
    }

    // The firm id matches regardless of case and is echoed in upper case. The spaces after it are
    // dropped while those inside the text are kept. Only JONES belongs to BETA, so dealers is 1.
    EXPECT_EQ(RunOne(QStringLiteral("adminmsg-firm beta  Only   for Beta")), QStringLiteral("ok adminmsg-firm firm=\"BETA\" dealers=1"));
    const auto pushed = fJones.Read();
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(DecodeBody<TCMAsyncAdminMsg>(pushed->Content)->Text, QStringLiteral("Only   for Beta"));
    ExpectNothingPushed(fIvanov);
    ExpectNothingPushed(late);
}

TEST_F(ConsoleTest, StatusHasOneLinePerLoggedOnSession)
{
    TTestClient notLoggedOn;
    // This connection reads the salt but never logs on, so status must not list it: two session
    // lines plus the summary.
    ASSERT_TRUE(notLoggedOn.Connect(fServer.TcpPort()));
    notLoggedOn.ReadSalt();
    const TConsoleAnswer answer = Run(QStringLiteral("status"));
    ASSERT_EQ(answer.Lines.size(), 3) << answer.Lines.join(u'\n').toStdString();
    const QRegularExpression session(QStringLiteral("^session conn=(\\d) user=\"(\\w+)\" firm=\"(\\w+)\" peer=127\\.0\\.0\\.1:\\d+ session=\\d+$"));
    const QRegularExpressionMatch first = session.match(answer.Lines[0]);
    const QRegularExpressionMatch second = session.match(answer.Lines[1]);
    ASSERT_TRUE(first.hasMatch() && second.hasMatch()) << answer.Lines.join(u'\n').toStdString();
    EXPECT_EQ(first.captured(2) + first.captured(3), QStringLiteral("IVANOVALFA"));
    EXPECT_EQ(second.captured(2) + second.captured(3), QStringLiteral("JONESBETA"));
    // firm-seq is 2 because ALFA and BETA each came online once during setup.
    EXPECT_EQ(answer.Lines[2], QStringLiteral("ok sessions=2 accmode=N firm-seq=2"));
}

TEST_F(ConsoleTest, TheClientTakesTheModeAndTheMessage)
{
    TDealerClient dealer;
    ASSERT_TRUE(dealer.LogOn(fServer, kFX, QStringLiteral("JONES"), QStringLiteral("long-password-15")));
    ASSERT_EQ(dealer.Client.AccessMode(), amNormal);
    // The third session's logon traffic is discarded so only the two pushes below are counted. The
    // fixture's raw connections receive them too but are not read here.
    dealer.Unclaimed.clear();

    RunOne(QStringLiteral("accmode S"));
    RunOne(QStringLiteral("adminmsg-firm BETA Сервер будет перезапущен"));
    ASSERT_TRUE(TDealerClient::PumpUntil([&] { return dealer.Unclaimed.size() == 2; }));
    // The client applies the pushed mode itself and still hands both frames on, in the order the
    // commands ran.
    EXPECT_EQ(dealer.Client.AccessMode(), amStopped);
    EXPECT_EQ(dealer.Unclaimed[0]->MsgType(), cmAsyncAccMode);
    ASSERT_EQ(dealer.Unclaimed[1]->MsgType(), cmAsyncAdminMsg);
    EXPECT_EQ(DecodeBody<TCMAsyncAdminMsg>(dealer.Unclaimed[1]->Content)->Text, QStringLiteral("Сервер будет перезапущен"));
    dealer.LogOff();
}

namespace {

// The next line of the program's standard output, or an empty string when none came in time.
QString ReadLine(QProcess& process)
{
    // Waits until a whole line is buffered; trimmed also removes the line ending.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(kWaitMs))
            return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// The answer to a command: the next line that is not an event.
QString Answer(QProcess& process)
{
    // Event lines are skipped. A timeout ends the search with an empty string, and so does a blank
    // output line, since it trims to the same empty string.
    for (QString line = ReadLine(process); !line.isEmpty(); line = ReadLine(process)) {
        if (line.startsWith(QStringLiteral("ok ")) || line.startsWith(QStringLiteral("error ")))
            return line;
    }
    return {};
}

quint16 StartProgram(QProcess& process, const QTemporaryDir& dir)
{
    // Ports 0 let the system choose free ports, and the database lives in the test's temporary
    // folder, so runs share no state.
    process.start(QStringLiteral(KOVI_SERVER_PROGRAM),
                  {QStringLiteral("--config"), QStringLiteral(KOVI_SERVER_SAMPLE_CONFIG), QStringLiteral("--tcp-port"),
                   QStringLiteral("0"), QStringLiteral("--udp-port"), QStringLiteral("0"), QStringLiteral("--db"),
                   dir.filePath(QStringLiteral("server.db"))});
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning void. A
    // missing port line yields 0, which callers assert against.
    EXPECT_TRUE(process.waitForStarted(kWaitMs));
    const QRegularExpressionMatch ports =
        QRegularExpression(QStringLiteral("^listening tcp=(\\d+) udp=\\d+$")).match(ReadLine(process));
    EXPECT_TRUE(ports.hasMatch()) << process.readAllStandardError().toStdString();
    return quint16(ports.captured(1).toUInt());
}

} // namespace

TEST(ServerProgramConsole, CommandsOnStandardInputAndQuit)
{
    QTemporaryDir dir;
    QProcess process;
    const quint16 port = StartProgram(process, dir);
    ASSERT_NE(port, 0);
    TTestClient dealer;
    const auto reply = dealer.LogOn(port, QStringLiteral("DEAL"), QStringLiteral("PETROV"), QStringLiteral("petrov1"));
    ASSERT_TRUE(reply && reply->Header.Flags == cfOk);

    process.write("help\n");
    EXPECT_TRUE(Answer(process).startsWith(QStringLiteral("ok commands:")));
    // Two commands in one write, the first ended by CRLF, must be answered in order.
    process.write("accmode A\r\nadminmsg Проверка связи\n");
    EXPECT_EQ(Answer(process), QStringLiteral("ok accmode=A dealers=1"));
    EXPECT_EQ(Answer(process), QStringLiteral("ok adminmsg dealers=1"));
    EXPECT_EQ(dealer.Read()->Content, QByteArray("A"));
    EXPECT_EQ(DecodeBody<TCMAsyncAdminMsg>(dealer.Read()->Content)->Text, QStringLiteral("Проверка связи"));

    process.write("quit\n");
    EXPECT_EQ(Answer(process), QStringLiteral("ok quit"));
    ASSERT_TRUE(process.waitForFinished(kWaitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(dealer.WaitClosed());
}

TEST(ServerProgramConsole, EndOfStandardInputKeepsTheServerRunning)
{
    QTemporaryDir dir;
    QProcess process;
    const quint16 port = StartProgram(process, dir);
    ASSERT_NE(port, 0);
    // End of input must not stop the server: it is still running 300 ms later and still accepts a
    // logon.
    process.closeWriteChannel();
    EXPECT_FALSE(process.waitForFinished(300));

    TTestClient dealer;
    const auto reply = dealer.LogOn(port, QStringLiteral("DEAL"), QStringLiteral("PETROV"), QStringLiteral("petrov1"));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Header.Flags, cfOk);
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished(kWaitMs);
}
