// The KoviDealingServer program as scripts use it: its command line, its first line with the
// ports, its event lines, and its exit code when it cannot start.

#include "test_client.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// Starts the server program as a child with QProcess and checks its output line by line, as a
// script would read it: the listening line with the chosen ports, the data line, then one line per
// connection event. A second test seeds a large in-memory data set and pages through a firm's
// trade list over TCP. A third runs a table of bad command lines and expects exit code 1, a reason
// on standard error and nothing on standard output.
const QString kSample = QStringLiteral(KOVI_SERVER_SAMPLE_CONFIG);

// The next line of standard output, or an empty string when none came in time.
QString ReadLine(QProcess& process, int waitMs = kWaitMs)
{
    // Waits until a whole line is buffered. If one waitForReadyRead times out, it returns an empty
    // string, which fails the comparison that follows instead of hanging.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(waitMs))
            return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace

TEST(ServerProgram, PrintsTheChosenPortsThenOneLinePerEvent)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("server.db"));
    QProcess process;
    process.start(QStringLiteral(KOVI_SERVER_PROGRAM),
                  {QStringLiteral("--config"), kSample, QStringLiteral("--tcp-port"), QStringLiteral("0"),
                   QStringLiteral("--udp-port"), QStringLiteral("0"), QStringLiteral("--db"), db});
    ASSERT_TRUE(process.waitForStarted(kWaitMs));

    // The first line must be exactly the listening line. Since both ports were given as 0, nonzero
    // values show the system chose them.
    const QRegularExpressionMatch ports =
        QRegularExpression(QStringLiteral("^listening tcp=(\\d+) udp=(\\d+)$")).match(ReadLine(process));
    ASSERT_TRUE(ports.hasMatch()) << process.readAllStandardError().toStdString();
    const quint16 tcpPort = quint16(ports.captured(1).toUInt());
    EXPECT_NE(tcpPort, 0);
    EXPECT_NE(ports.captured(2).toUInt(), 0u);
    // A new, empty database reports zero talks and zero trades.
    EXPECT_EQ(ReadLine(process), QStringLiteral("data file=\"%1\" talks=0 trades=0").arg(db));

    {
        TTestClient client;
        ASSERT_TRUE(client.Connect(tcpPort));
        const QString user = QStringLiteral("PETROV");
        // Logs on in the hashed form, with a digest built from the salt the server sent on
        // connecting, the password and the user.
        client.Send(cmLogon, HashedLogonBody(QStringLiteral("DEAL"), user, ClientDigest(client.ReadSalt(), QStringLiteral("petrov1"), user)), 1);
        const auto reply = client.Read();
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->Header.Flags, cfOk) << reply->ToString().toStdString();
        client.Send(cmLogoff, {}, 2);
        EXPECT_TRUE(client.WaitClosed());
    }

    // Events come one per line, in order: connect, logon, firm online, logoff, firm offline,
    // disconnect. The firm-status seq goes from 1 to 2 across the two changes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^connected conn=1 peer=127\\.0\\.0\\.1:\\d+$")).match(ReadLine(process)).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^logon-ok conn=1 user=\"PETROV\" firm=\"SEVB\" session=\\d+ form=hashed$"))
                    .match(ReadLine(process)).hasMatch());
    EXPECT_EQ(ReadLine(process), QStringLiteral("firm-status firm=\"SEVB\" online=yes seq=1 pushed=0"));
    EXPECT_EQ(ReadLine(process), QStringLiteral("logoff conn=1 user=\"PETROV\""));
    EXPECT_EQ(ReadLine(process), QStringLiteral("firm-status firm=\"SEVB\" online=no seq=2 pushed=0"));
    EXPECT_EQ(ReadLine(process), QStringLiteral("disconnected conn=1 user=\"PETROV\""));

    process.kill();
    process.waitForFinished(kWaitMs);
}

// The scale the client's tests and benchmarks need: the whole trade list of a firm arrives.
TEST(ServerProgram, SeedsTalksAndTradesForScaleTests)
{
    QProcess process;
    process.start(QStringLiteral(KOVI_SERVER_PROGRAM),
                  {QStringLiteral("--config"), kSample, QStringLiteral("--tcp-port"), QStringLiteral("0"),
                   QStringLiteral("--udp-port"), QStringLiteral("0"), QStringLiteral("--no-console"),
                   QStringLiteral("--in-memory"), QStringLiteral("--seed-talks"), QStringLiteral("20000"),
                   QStringLiteral("--seed-trades"), QStringLiteral("100000")});
    ASSERT_TRUE(process.waitForStarted(kWaitMs));
    const QRegularExpressionMatch ports =
        QRegularExpression(QStringLiteral("^listening tcp=(\\d+) udp=\\d+$")).match(ReadLine(process));
    ASSERT_TRUE(ports.hasMatch()) << process.readAllStandardError().toStdString();
    EXPECT_EQ(ReadLine(process), QStringLiteral("data file=memory talks=0 trades=0"));
    // Four changes a talk: opened, two confirmations, ended. A busy machine may take a while.
    EXPECT_EQ(ReadLine(process, 6 * kWaitMs), QStringLiteral("seeded talks=20000 trades=100000 talk-seq=80000 trade-seq=100000"));

    TTestClient client;
    ASSERT_TRUE(client.Connect(quint16(ports.captured(1).toUInt())));
    const QString user = QStringLiteral("PETROV");
    client.Send(cmLogon, HashedLogonBody(QStringLiteral("DEAL"), user, ClientDigest(client.ReadSalt(), QStringLiteral("petrov1"), user)), 1);
    const auto logon = client.Read();
    ASSERT_NE(logon, nullptr);
    ASSERT_EQ(logon->Header.Flags, cfOk);
    // Requests the trade list with an 8-byte zeroed body and address 0. Replies arrive as pages,
    // each giving in its address the sequence it reached.
    client.Send(cmTrades, QByteArray(8, '\0'), 46, 0);
    int records = 0;
    // Reading stops when a page reports sequence 100000. Firm-status pushes between pages are
    // skipped.
    for (int32_t seq = 0; seq != 100000;) {
        auto page = client.ReadSkipping(cmFirmStatus);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->MsgType(), cmTrades);
        ASSERT_NO_THROW(ValidateFrame(*page));
        seq = page->Header.Address;
        records += ListRecCount(*page);
    }
    // Trades name the pairs of dealers of different firms in turn: those of PETROV's firm are
    // a share of them, and the count is fixed for the sample's dealers.
    EXPECT_GT(records, 10000);
    EXPECT_LT(records, 100000);
    process.kill();
    process.waitForFinished(kWaitMs);
}

TEST(ServerProgram, StartErrorsExitWithCodeOneAndAReason)
{
    // Holds a TCP port and a UDP port on localhost so the server's binds to them fail.
    // DontShareAddress keeps the UDP port exclusive.
    QTcpServer busyTcp;
    ASSERT_TRUE(busyTcp.listen(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket busyUdp;
    ASSERT_TRUE(busyUdp.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
    const QString tcp = QString::number(busyTcp.serverPort());
    const QString udp = QString::number(busyUdp.localPort());
    QTemporaryDir dir;
    // A plain text file of 100 repeated lines is given where a database is expected.
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("dealer notes, not a database\n").repeated(100));
    }
    const QString memory = QStringLiteral("--in-memory");

    struct TCase {
        QStringList arguments;
        QString error;
    };
    const TCase cases[] = {
        {{}, QStringLiteral("--config FILE is required")},
        {{QStringLiteral("--config"), QStringLiteral("/nonexistent/config.json")},
         QStringLiteral("/nonexistent/config.json: cannot be read")},
        {{QStringLiteral("--config"), kSample, QStringLiteral("--tcp-port"), QStringLiteral("70000")},
         QStringLiteral("--tcp-port must be a port number from 0 to 65535, not \"70000\"")},
        {{QStringLiteral("--config"), kSample, QStringLiteral("--listen"), QStringLiteral("localhost.example")},
         QStringLiteral("--listen must be an IP address")},
        {{QStringLiteral("--config"), kSample, QStringLiteral("--hello-delay=soon")},
         QStringLiteral("--hello-delay must be a number of milliseconds")},
        {{QStringLiteral("--config"), kSample, QStringLiteral("--seed-trades"), QStringLiteral("-5")},
         QStringLiteral("--seed-trades must be a number from 0 to 10000000, not \"-5\"")},
        {{QStringLiteral("--config"), kSample, memory, QStringLiteral("--tcp-port"), tcp, QStringLiteral("--udp-port"), QStringLiteral("0")},
         QStringLiteral("cannot listen on TCP 127.0.0.1:") + tcp},
        {{QStringLiteral("--config"), kSample, memory, QStringLiteral("--tcp-port"), QStringLiteral("0"), QStringLiteral("--udp-port"), udp},
         QStringLiteral("cannot bind UDP 127.0.0.1:") + udp},
        {{QStringLiteral("--config"), kSample, QStringLiteral("--db"), text},
         QStringLiteral("the database %1 cannot be read: file is not a database; it was left as it is").arg(text)},
        {{QStringLiteral("--config"), kSample, QStringLiteral("--db"), dir.filePath(QStringLiteral("none/server.db"))},
         QStringLiteral("the database %1 cannot be opened").arg(dir.filePath(QStringLiteral("none/server.db")))},
        {{QStringLiteral("--config"), kSample, QStringLiteral("--db"), text, memory},
         QStringLiteral("--db and --in-memory exclude each other")},
        {{QStringLiteral("--config"), kSample, memory, QStringLiteral("--logon-timeout"), QStringLiteral("0")},
         QStringLiteral("--logon-timeout must be a number of milliseconds above 0")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess process;
        process.start(QStringLiteral(KOVI_SERVER_PROGRAM), c.arguments);
        // Each bad start must end within kWaitMs, exit normally with code 1, and contain its
        // case's reason somewhere in standard error.
        ASSERT_TRUE(process.waitForFinished(kWaitMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        const QString error = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        // Standard output stays empty, so no listening line with ports appears when the start
        // fails.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
}
