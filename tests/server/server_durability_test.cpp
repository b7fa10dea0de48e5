// The server program under faults: killed (SIGKILL) in the middle of captures and of a talk, out
// of disk space, out of file descriptors. What a dealer was told is stored is there after a
// restart, nothing half-written is, and a server that ran out of descriptors neither spins nor
// stays unreachable.

#include "test_client.h"

#include "server/dealing_store.h"

#include "protocol/data_bodies.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Runs the server program as a child process against a database in a temporary folder, drives it
// over TCP with a test client, then kills it or starves it of disk space or descriptors and checks
// what it left behind. TServerProgram starts the child on free ports, reads standard output until
// the data line appears, and takes the TCP port from the first line. The tests reopen the database
// with TDealingStore only after the child is gone, then start a second server on the same file to
// see how it recovers. The last test instead watches the child's processor time through /proc.
const QString kSample = QStringLiteral(KOVI_SERVER_SAMPLE_CONFIG);
const QString kDeal = QStringLiteral("DEAL");

// The server program on free ports; limits for the child are set between fork and exec.
class TServerProgram {
public:
    // Killing in the destructor means a failed ASSERT that leaves a test early never leaves a
    // server running. The scope blocks in the tests rely on this to release the database file
    // before it is reopened.
    ~TServerProgram() { Kill(); }

    // Returns true only once the child has printed a nonzero TCP port. inChild runs in the child
    // between fork and exec, so setrlimit and signal calls made there affect only the server.
    bool Start(const QStringList& arguments, std::function<void()> inChild = {})
    {
        if (inChild)
            fProcess.setChildProcessModifier(inChild);
        // Port 0 for both TCP and UDP lets the system choose free ports. Any extra arguments are
        // appended after these defaults.
        fProcess.start(QStringLiteral(KOVI_SERVER_PROGRAM),
                       QStringList{QStringLiteral("--config"), kSample, QStringLiteral("--tcp-port"), QStringLiteral("0"),
                                   QStringLiteral("--udp-port"), QStringLiteral("0"), QStringLiteral("--no-console")} +
                           arguments);
        if (!fProcess.waitForStarted(kWaitMs))
            return false;
        // Waits up to three times kWaitMs for a line starting with "data", which comes after the
        // listening line. It stops early if the child exits, so a server that dies at start fails
        // quickly.
        const QDeadlineTimer deadline(3 * kWaitMs);
        while (!fOutput.contains("\ndata ") && !deadline.hasExpired() && fProcess.state() == QProcess::Running) {
            fProcess.waitForReadyRead(100);
            fOutput += fProcess.readAllStandardOutput();
        }
        // Without the multiline option, ^ matches only at the start of the whole text, so the port
        // is taken from the first line. A missing match yields port 0, which fails the EXPECT and
        // prints both output streams.
        const QRegularExpressionMatch ports =
            QRegularExpression(QStringLiteral("^listening tcp=(\\d+) ")).match(QString::fromUtf8(fOutput));
        fTcpPort = ports.hasMatch() ? quint16(ports.captured(1).toUInt()) : 0;
        EXPECT_NE(fTcpPort, 0) << fOutput.constData() << fProcess.readAllStandardError().constData();
        return fTcpPort != 0;
    }

    void Kill()
    {
        // A child that is not running is skipped, so the destructor does nothing after an explicit
        // Kill.
        if (fProcess.state() == QProcess::NotRunning)
            return;
        fProcess.kill(); // SIGKILL: no chance to tidy up
        fProcess.waitForFinished(kWaitMs);
    }

    quint16 TcpPort() const { return fTcpPort; }
    qint64 Pid() const { return fProcess.processId(); }
    // Standard output so far.
    QString Output()
    {
        // A zero timeout only polls, so Output never blocks. Everything read is appended to
        // fOutput, so lines already consumed by Start stay searchable.
        fProcess.waitForReadyRead(0);
        fOutput += fProcess.readAllStandardOutput();
        return QString::fromUtf8(fOutput);
    }
    // True once standard output holds `text`.
    bool WaitFor(const QString& text, int waitMs = kWaitMs)
    {
        const QDeadlineTimer deadline(waitMs);
        // Polls in 20 ms steps until the text shows up or waitMs runs out. It then checks once
        // more, so text that arrives right at the deadline still counts.
        while (!Output().contains(text) && !deadline.hasExpired())
            fProcess.waitForReadyRead(20);
        return Output().contains(text);
    }

private:
    QProcess fProcess;
    // All standard output read so far, kept whole so that WaitFor can search lines that Start
    // already read.
    QByteArray fOutput;
    quint16 fTcpPort = 0;
};

// An ASSERT inside a void helper returns only from the helper. Callers therefore wrap it in
// ASSERT_NO_FATAL_FAILURE so that the test stops too.
void LogOn(TTestClient& client, quint16 port, const QString& user, const QString& password)
{
    const auto reply = client.LogOn(port, kDeal, user, password);
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(reply->Header.Flags, cfOk) << reply->ToString().toStdString();
}

// Capture i has a ticket with sum 1000000 + i and a comment of 400 'c' characters. The tests
// rebuild Capture(no - 1) to compare a stored ticket exactly, so trade number n must hold capture
// n-1.
TCMCaptureTrade Capture(int i)
{
    TCMCaptureTrade capture;
    capture.TradeDate = QDate(2026, 12, 11).startOfDay();
    capture.CpFirmID = QStringLiteral("VOLGA");
    capture.CpUserID = QStringLiteral("SMIRNOV");
    capture.Status = 'E';
    capture.DealType = QStringLiteral("FX");
    capture.Ticket = QStringLiteral("{\"DEAL\":\"FX\",\"SELL_BUY\":\"BUY\",\"CURR\":\"USD/RUB\",\"SUM1\":\"%1.00\",\"COM1\":\"%2\"}")
                         .arg(1000000 + i)
                         .arg(QString(400, u'c'));
    return capture;
}

// Reads replies and pushes; the numbers of the captures the server acknowledged.
void ReadAcknowledged(TTestClient& client, std::set<int>& acknowledged, int wanted, int waitMs = kWaitMs)
{
    // Ends when `wanted` numbers are collected or when a read times out and returns null, which
    // also covers a connection closed by a kill. Only successful capture replies count, with the
    // reply's address taken as the trade number; pushes and errors are skipped, and duplicates
    // collapse in the set.
    while (int(acknowledged.size()) < wanted) {
        const auto frame = client.Read(waitMs);
        if (!frame)
            return;
        if (frame->MsgType() == cmCaptureTrade && frame->Header.Flags == cfOk)
            acknowledged.insert(frame->Header.Address);
    }
}

// The trades in a database the server has let go of, by number, with their tickets.
std::map<int, QString> StoredTrades(const QString& db)
{
    std::map<int, QString> trades;
    // Opens the database afresh, so it must run after the server process has exited. Keying rows
    // by number makes iteration ascending.
    TDealingStore::Open(db)->ForEachTrade([&](TDealingStore::TTradeRow& row) { trades[row.No] = row.Ticket; });
    return trades;
}

} // namespace

TEST(ServerDurability, KilledDuringCapturesKeepsEveryAcknowledgedTradeAndNothingHalfWritten)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("server.db"));
    std::set<int> acknowledged;
    {
        TServerProgram server;
        ASSERT_TRUE(server.Start({QStringLiteral("--db"), db}));
        TTestClient petrov;
        ASSERT_NO_FATAL_FAILURE(LogOn(petrov, server.TcpPort(), QStringLiteral("PETROV"), QStringLiteral("petrov1")));
        // Many captures on their way at once; the kill comes while the server works on them.
        QByteArray burst;
        // All 400 captures go out in one write with addresses 100 to 499. Many of them are still
        // queued in the server when it is killed after the 60th acknowledgement.
        for (int i = 0; i < 400; ++i)
            burst += BuildMessage(cmCaptureTrade, Capture(i).Encode(), 0, 100 + i);
        petrov.SendRaw(burst);
        ReadAcknowledged(petrov, acknowledged, 60);
        server.Kill();
        // Each read waits 200 ms, which gathers replies already in the socket buffer. The loop
        // ends on the first empty read.
        ReadAcknowledged(petrov, acknowledged, 400, 200); // whatever left before the kill
    }
    ASSERT_GE(acknowledged.size(), 60u);

    const std::map<int, QString> stored = StoredTrades(db);
    // Every trade the client was told is stored must survive the kill.
    for (const int no : acknowledged)
        EXPECT_TRUE(stored.count(no)) << "acknowledged trade " << no << " is gone";
    // Numbers from 1 without gaps, each with its whole ticket.
    int expected = 1;
    // The map iterates in ascending order, so counting from 1 catches any gap. Since trade n holds
    // capture n-1, trade 1 must carry the ticket with sum 1000000.00.
    for (const auto& [no, ticket] : stored) {
        EXPECT_EQ(no, expected++);
        EXPECT_EQ(ticket, Capture(no - 1).Ticket) << "trade " << no;
    }

    TServerProgram again;
    ASSERT_TRUE(again.Start({QStringLiteral("--db"), db}));
    // The restarted server must report the same count in its data line, for example trades=73 when
    // 73 rows were stored, and no talks.
    EXPECT_TRUE(again.WaitFor(QStringLiteral("data file=\"%1\" talks=0 trades=%2").arg(db).arg(stored.size())))
        << again.Output().toStdString();
    TTestClient petrov;
    ASSERT_NO_FATAL_FAILURE(LogOn(petrov, again.TcpPort(), QStringLiteral("PETROV"), QStringLiteral("petrov1")));
    // The next capture must get number stored.size()+1, so the counter resumes after the last
    // stored row. ReadSkipping passes over firm-status pushes.
    petrov.Send(cmCaptureTrade, Capture(int(stored.size())).Encode(), 7);
    const auto reply = petrov.ReadSkipping(cmFirmStatus);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Header.Address, int(stored.size()) + 1) << "the next number follows the last stored";
}

TEST(ServerDurability, KilledDuringATalkKeepsItsStoredRecordsAndEndsIt)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("server.db"));
    int acknowledged = 0;
    int talkNo = 0;
    {
        TServerProgram server;
        ASSERT_TRUE(server.Start({QStringLiteral("--db"), db}));
        TTestClient petrov, smirnov;
        ASSERT_NO_FATAL_FAILURE(LogOn(petrov, server.TcpPort(), QStringLiteral("PETROV"), QStringLiteral("petrov1")));
        ASSERT_NO_FATAL_FAILURE(LogOn(smirnov, server.TcpPort(), QStringLiteral("SMIRNOV"), QStringLiteral("smirnov1")));
        // Sets up a talk. The first dealer calls the other firm, the second dealer gets a ring and
        // answers by the call's address. The answer's content starts with the talk number as a
        // big-endian 32-bit value.
        TCMCall call;
        call.FirmID = QStringLiteral("VOLGA");
        call.Subject = QStringLiteral("USD/RUB TOM");
        petrov.Send(cmCall, call.Encode(), 3);
        const auto placed = petrov.ReadSkipping(cmFirmStatus);
        ASSERT_TRUE(placed && placed->Header.Flags == cfOk);
        const auto ring = smirnov.ReadSkipping(cmFirmStatus);
        ASSERT_TRUE(ring && ring->MsgType() == cmAsyncRingStart);
        smirnov.Send(cmAnswer, {}, 4, placed->Header.Address);
        const auto answered = smirnov.ReadSkipping(cmFirmStatus);
        ASSERT_TRUE(answered && answered->Header.Flags == cfOk);
        talkNo = ReadBE32(answered->Content.constData());

        QByteArray burst;
        // Sends 300 phrases to the talk in one write. Each is "m", its index, then 200 'p' bytes,
        // so every stored record can be matched to its index.
        for (int i = 0; i < 300; ++i)
            burst += BuildMessage(cmMessage, "m" + QByteArray::number(i) + QByteArray(200, 'p'), placed->Header.Address, 50);
        petrov.SendRaw(burst);
        // Only successful cmMessage replies count. At 40 the server is killed while the rest are
        // still in flight, and a null read here fails the test instead of looping forever.
        while (acknowledged < 40) {
            const auto frame = petrov.Read();
            ASSERT_NE(frame, nullptr);
            acknowledged += frame->MsgType() == cmMessage && frame->Header.Flags == cfOk;
        }
        server.Kill();
        while (const auto frame = petrov.Read(200))
            acknowledged += frame->MsgType() == cmMessage && frame->Header.Flags == cfOk;
    }
    ASSERT_GT(talkNo, 0);

    std::vector<TDealingStore::TTalkRow> talks;
    TDealingStore::Open(db)->ForEachTalk([&](TDealingStore::TTalkRow& row) { talks.push_back(row); });
    // Exactly one talk must be stored: the one answered before the kill.
    ASSERT_EQ(talks.size(), 1u);
    EXPECT_EQ(talks[0].No, talkNo);
    // Every stored record is whole: the phrases in order, each ending with the bytes 1 and 10.
    const QByteArray& body = talks[0].Body;
    int records = 0;
    // Walks the body record by record. Each record is 9 bytes the test does not check, then the
    // phrase, then the bytes 1 and 10. For record 0, the text "m0" plus 200 'p' spans offsets 9 to
    // 210, the terminator sits at 211 and 212, and the next record starts at 213. A remainder
    // under 12 bytes (9 + 'm' + terminator) means a cut record.
    for (qsizetype at = 0; at < body.size(); ++records) {
        ASSERT_GE(body.size() - at, 12) << "a record cut short";
        EXPECT_EQ(body.at(at + 9), 'm');
        const QByteArray text = "m" + QByteArray::number(records) + QByteArray(200, 'p');
        EXPECT_EQ(body.mid(at + 10, text.size() - 1), text.mid(1)) << "record " << records;
        at += 10 + text.size() - 1;
        ASSERT_EQ(body.mid(at, 2), QByteArray("\x01\n"));
        at += 2;
    }
    // Every acknowledged phrase must be stored, and some unacknowledged ones may be stored too, so
    // records can exceed acknowledged.
    EXPECT_GE(records, acknowledged);

    // A restarted server ends the talk that both dealers lost.
    TServerProgram again;
    ASSERT_TRUE(again.Start({QStringLiteral("--db"), db}));
    TTestClient petrov;
    ASSERT_NO_FATAL_FAILURE(LogOn(petrov, again.TcpPort(), QStringLiteral("PETROV"), QStringLiteral("petrov1")));
    // Requests the talk list with an 8-byte zeroed body and address 0.
    petrov.Send(cmTalks, QByteArray(8, '\0'), 9, 0);
    auto list = petrov.ReadSkipping(cmFirmStatus);
    ASSERT_NE(list, nullptr);
    ASSERT_NO_THROW(ValidateFrame(*list));
    const TCMListReader reader(list->Content.constData(), int(list->Content.size()), loNative);
    const std::vector<TCMTalkTable> records2 = reader.Records<TCMTalkTable>();
    ASSERT_EQ(records2.size(), 1u);
    // Status 'F' on the only talk shows the restarted server ended it. The body fetched by talk
    // number must equal the stored one byte for byte.
    EXPECT_EQ(records2[0].Status, 'F');
    petrov.Send(cmTalkBody, {}, 10, talkNo);
    const auto stored = petrov.ReadSkipping(cmFirmStatus);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Content, body);
}

TEST(ServerDurability, AFullDiskIsAnErrorToTheDealerAndLosesNothingAcknowledged)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("server.db"));
    std::set<int> acknowledged;
    int refused = 0;
    {
        TServerProgram server;
        // No file of the server may grow beyond 256 kB: the database's log fills up soon.
        ASSERT_TRUE(server.Start({QStringLiteral("--db"), db}, [] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{256 * 1024, 256 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
        }));
        TTestClient petrov;
        ASSERT_NO_FATAL_FAILURE(LogOn(petrov, server.TcpPort(), QStringLiteral("PETROV"), QStringLiteral("petrov1")));
        // Sends captures one at a time until three are refused or 1000 have been sent. After each
        // send it reads until its own cmCaptureTrade reply arrives, skipping pushes.
        for (int i = 0; i < 1000 && refused < 3; ++i) {
            petrov.Send(cmCaptureTrade, Capture(i).Encode(), 20);
            std::unique_ptr<TKoviChatFrame> reply;
            do
                reply = petrov.Read();
            while (reply && reply->MsgType() != cmCaptureTrade);
            ASSERT_NE(reply, nullptr);
            // Once a refusal has been seen, no later capture may succeed. Every refusal must carry
            // the same text for the dealer.
            if (reply->Header.Flags == cfOk) {
                EXPECT_EQ(refused, 0) << "a capture succeeded after the disk was full";
                acknowledged.insert(reply->Header.Address);
            } else {
                EXPECT_EQ(reply->ToString(), QStringLiteral("Nothing was changed: the server cannot store it"));
                ++refused;
            }
        }
        EXPECT_EQ(refused, 3);
        // The server's log must name the database path and begin the write error's reason.
        EXPECT_TRUE(server.WaitFor(QStringLiteral("trade-command-failed conn=1 command=cmCaptureTrade address=0 "
                                                  "reason=\"the database %1 cannot be written: ").arg(db)))
            << server.Output().toStdString();
    }
    ASSERT_FALSE(acknowledged.empty());
    const std::map<int, QString> stored = StoredTrades(db);
    // Equal sizes plus membership mean the stored set is exactly the acknowledged set, so no
    // refused capture left a row.
    EXPECT_EQ(stored.size(), acknowledged.size());
    for (const int no : acknowledged)
        EXPECT_TRUE(stored.count(no)) << no;
}
TEST(ServerDurability, OutOfFileDescriptorsTheServerPausesAcceptingAndRecovers)
{
    TServerProgram server;
    // Runs with no database file and a 3000 ms logon timeout, so idle connections are dropped
    // during the test. --max-pending-per-address is raised to 1000, above the 60 connections
    // opened here.
    ASSERT_TRUE(server.Start({QStringLiteral("--in-memory"), QStringLiteral("--logon-timeout"), QStringLiteral("3000"),
                              QStringLiteral("--max-pending-per-address"), QStringLiteral("1000")},
                             [] {
                                 // The child gets 48 descriptors. Its own files and sockets use
                                 // some, so the 60 connections below run out the rest.
                                 rlimit limit{48, 48};
                                 setrlimit(RLIMIT_NOFILE, &limit);
                             }));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // More than the descriptors left, fewer than the listening queue holds.
    for (int i = 0; i < 60; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server.TcpPort());
        // Connecting succeeds once the handshake completes into the listening queue, even while
        // the server cannot accept.
        ASSERT_TRUE(socket->waitForConnected(kWaitMs));
        idle.push_back(std::move(socket));
    }
    ASSERT_TRUE(server.WaitFor(QStringLiteral("accept-paused "))) << server.Output().toStdString();

    // While it cannot accept, the server waits rather than retrying as fast as it can.
    const auto cpuTicks = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(server.Pid()));
        if (!stat.open(QIODevice::ReadOnly))
            return qint64(-1);
        // Splits /proc/<pid>/stat after the parenthesis that closes the command name. There,
        // indexes 11 and 12 are fields 14 and 15 of the full line, utime and stime.
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime + stime
    };
    const qint64 before = cpuTicks();
    QThread::msleep(1000);
    const qint64 used = cpuTicks() - before;
    // At 100 ticks a second, under 30 ticks means less than 30% of one processor while accepting
    // is paused.
    EXPECT_LT(used, 30) << "clock ticks of processor time in one second (100 a second)";

    // Idle connections time out, and a dealer gets in again.
    TTestClient petrov;
    // The logon is only accepted after idle connections time out and free descriptors, so a reply
    // shows accepting resumed.
    const auto reply = petrov.LogOn(server.TcpPort(), kDeal, QStringLiteral("PETROV"), QStringLiteral("petrov1"));
    ASSERT_NE(reply, nullptr) << server.Output().toStdString();
    EXPECT_EQ(reply->Header.Flags, cfOk);
    EXPECT_TRUE(server.WaitFor(QStringLiteral("logon-timeout ")));
}
