// The server's data in its database: trades, talks and numbers as a restarted server finds them,
// orders that go on after a restart, changes the database refuses, and files that are not the
// server's database, which are refused by name and left as they are.

#include "file_size_limit.h"
#include "trades_fixture.h"

#include "server/call_routing.h"
#include "server/dealing_store.h"
#include "server/scale_seed.h"
#include "server/server_console.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {

// Returns an empty array when the file cannot be opened. For the folder case both snapshots are
// therefore empty, and the "left as it was" check compares two empty arrays.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the file read-write, so that only `bytes.size()` bytes at `offset` change and the rest of
// the file stays. The ASSERTs leave only this helper.
void WriteAt(const QString& fileName, qint64 offset, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Puts the most significant byte first, the order in which the tests write the header fields.
QByteArray BigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    WriteBE32(bytes.data(), int32_t(value));
    return bytes;
}

} // namespace

// Every test begins with a server on fDb. Later StartServer calls with the same fDb are the
// restarts these tests rely on.
class StorageTest : public TradesTest {
protected:
    void SetUp() override { StartServer(QuickOrders(), fDb); }

    // A talk between two configured dealers with a few stored records; ended unless `running`.
    int StoredTalk(const QString& caller, const QString& callee, bool running)
    {
        // Runs inside Invoke. FindUser results are used without a null check, so both ids must be
        // configured dealers.
        int no = 0;
        fServer->Invoke([&](TDealingServer& server) {
            const TUserConfig* a = server.Config().FindUser(caller);
            const TUserConfig* b = server.Config().FindUser(callee);
            TTalkOpening opening;
            opening.Caller = {a, server.Config().FindFirm(a->FirmID)};
            opening.Callee = {b, server.Config().FindFirm(b->FirmID)};
            opening.Subject = QStringLiteral("EUR/RUB TOM");
            // Placed 60 s in the past, with messages at +1 and +2 and the end at +3, so the times
            // stay in order and are all earlier than now.
            opening.Placed = ServerNow() - 60;
            no = server.Talks().Open(opening);
            server.Talks().StoreMessage(no, opening.Placed + 1, true, 'm', QByteArrayLiteral("10 EUR?"));
            server.Talks().StoreMessage(no, opening.Placed + 2, false, 'c', {});
            // A running talk is left open on purpose; the restart test then finds it ended.
            if (!running)
                server.Talks().End(no, opening.Placed + 3);
        });
        return no;
    }

    // Waits for an event line that starts with `prefix`.
    bool WaitForEventStarting(const QString& prefix)
    {
        // Polls every 5 ms for up to kWaitMs and fails with the full event list if no event begins
        // with `prefix`.
        const auto logged = [&] {
            const QStringList events = fServer->Events();
            return std::any_of(events.begin(), events.end(), [&](const QString& e) { return e.startsWith(prefix); });
        };
        const QDeadlineTimer deadline(kWaitMs);
        while (!logged() && !deadline.hasExpired())
            QThread::msleep(5);
        EXPECT_TRUE(logged()) << prefix.toStdString() << "\nhave:\n" << fServer->Events().join(u'\n').toStdString();
        return logged();
    }

    // Reads the pushes of a broker deal's way through the order system.
    void ExpectMatched(TTestClient& client, int no)
    {
        // A deal through the order system sends three pushes in this order, each read and checked
        // in turn.
        for (const char status : {'F', 'O', 'M'})
            EXPECT_EQ(ExpectTradePush(client, no).Status, status);
    }

    QByteArray TalkBody(TTestClient& client, int talkNo)
    {
        // The talk number travels in the address field and the ref is 61; Expect checks that the
        // reply echoes both. Returns an empty array when no reply comes.
        client.Send(cmTalkBody, {}, 61, talkNo);
        const auto reply = Expect(client, cmTalkBody, talkNo, 61);
        return reply ? reply->Content : QByteArray();
    }

    // fDir is declared before fDb, so the directory exists by the time fDb's initializer takes a
    // path from it.
    QTemporaryDir fDir;
    QString fDb = fDir.filePath(QStringLiteral("server.db"));
};

TEST_F(StorageTest, TradesAndTalksSurviveARestartAndNumbersNeverRepeat)
{
    TTestClient ivanov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    const int finished = StoredTalk(QStringLiteral("IVANOV"), QStringLiteral("JONES"), false);
    const int running = StoredTalk(QStringLiteral("IVANOV"), QStringLiteral("KOZLOV"), true);
    const QString ticket = FxTicket(QStringLiteral("BUY"), QStringLiteral("USD/RUB"), QStringLiteral("2000000.00"));
    // This capture is tied to the finished talk. The next one goes through the order system, and
    // the third names a counterparty firm from outside the configuration.
    const int extracted = Capture(ivanov, NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'E', ticket, finished));
    ExpectTradePush(ivanov, extracted);
    const int matched = Capture(ivanov, NewCapture(QStringLiteral("KOVI"), QStringLiteral("BROKER"), 'F', ticket));
    ExpectMatched(ivanov, matched);
    TCMCaptureTrade outside = NewCapture({}, {}, 'C', {});
    outside.CpFirmCode = QStringLiteral("OTHER");
    outside.CpFirmName = QStringLiteral("Other Bank plc");
    const int cancelled = Capture(ivanov, outside);
    ExpectTradePush(ivanov, cancelled);

    const TTradeList trades = AskTrades(ivanov, 0);
    // Three trades and two talks are what the restart must bring back unchanged.
    ASSERT_EQ(trades.Records.size(), 3u);
    const TTalkList talks = AskTalks(ivanov, 0);
    ASSERT_EQ(talks.Records.size(), 2u);
    const QByteArray body = TalkBody(ivanov, finished);
    ASSERT_FALSE(body.isEmpty());
    // The client is dropped before the restart, so only the database carries state across.
    ivanov.Drop();

    ASSERT_NO_FATAL_FAILURE(StartServer(QuickOrders(), fDb));
    TTestClient again;
    ASSERT_NO_FATAL_FAILURE(LogOn(again, QStringLiteral("IVANOV")));
    const TTradeList kept = AskTrades(again, 0);
    // Reopening the database does not move the trade sequence number.
    EXPECT_EQ(kept.SeqNum, trades.SeqNum);
    ASSERT_EQ(kept.Records.size(), trades.Records.size());
    for (size_t i = 0; i < kept.Records.size(); ++i) {
        const TCMTradeTable& a = trades.Records[i];
        const TCMTradeTable& b = kept.Records[i];
        SCOPED_TRACE(a.TradeNo);
        EXPECT_EQ(b.TradeNo, a.TradeNo);
        EXPECT_EQ(b.Status, a.Status);
        EXPECT_EQ(b.UserID, a.UserID);
        EXPECT_EQ(b.CpFirmID, a.CpFirmID);
        EXPECT_EQ(b.CpFirmShort, a.CpFirmShort);
        EXPECT_EQ(b.CpFirmName, a.CpFirmName);
        EXPECT_EQ(b.CpUserID, a.CpUserID);
        EXPECT_EQ(b.TradeDate, a.TradeDate);
        EXPECT_EQ(b.EntryDate, a.EntryDate);
        EXPECT_EQ(b.TalkNo, a.TalkNo);
        EXPECT_EQ(b.OrderNo, a.OrderNo);
        EXPECT_EQ(b.MatchQty, a.MatchQty);
        EXPECT_EQ(b.StatusText, a.StatusText);
    }
    EXPECT_EQ(TradeBody(again, extracted), ticket);
    // The cancelled capture was sent with an empty ticket, and its body stays empty after the
    // restart.
    EXPECT_EQ(TradeBody(again, cancelled), QString());
    EXPECT_EQ(TalkBody(again, finished), body);

    // The talk that ran when the server stopped has lost both dealers: it ended.
    const TTalkList keptTalks = AskTalks(again, 0);
    ASSERT_EQ(keptTalks.Records.size(), 2u);
    // Ending the talk that was still running bumps the talk sequence past its value before the
    // stop.
    EXPECT_GT(keptTalks.SeqNum, talks.SeqNum);
    for (const TCMTalkTable& record : keptTalks.Records) {
        EXPECT_EQ(record.Status, 'F') << record.TalkNo;
        EXPECT_EQ(record.Confirmed2, 'Y') << record.TalkNo;
        EXPECT_GT(record.EndDate.toSecsSinceEpoch(), 0) << record.TalkNo;
    }

    // New numbers continue where the last run stopped, and only news is news.
    const int next = Capture(again, NewCapture(QStringLiteral("KOVI"), QStringLiteral("BROKER"), 'F', ticket));
    EXPECT_GT(next, cancelled);
    EXPECT_GT(StoredTalk(QStringLiteral("IVANOV"), QStringLiteral("JONES"), false), running);
    ExpectMatched(again, next);
    const TTradeList news = AskTrades(again, kept.SeqNum);
    ASSERT_EQ(news.Records.size(), 1u);
    EXPECT_EQ(news.Records[0].TradeNo, next);
    // Records[1] is the matched capture, the only one that placed an order; the next order number
    // must follow it.
    EXPECT_EQ(news.Records[0].OrderNo, trades.Records[1].OrderNo + 1) << "order numbers go on too";
}

TEST_F(StorageTest, AnOrderOnItsWayGoesOnAfterARestart)
{
    // A 60000 ms setting keeps the order in 'O' long enough to stop the server. The restart with 0
    // lets it reach 'M'.
    ASSERT_NO_FATAL_FAILURE(StartServer(QuickOrders(60000), fDb));
    TTestClient ivanov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    const QString ticket = FxTicket(QStringLiteral("BUY"), QStringLiteral("USD/RUB"), QStringLiteral("3000000.00"));
    const int no = Capture(ivanov, NewCapture(QStringLiteral("KOVI"), QStringLiteral("BROKER"), 'F', ticket));
    EXPECT_EQ(ExpectTradePush(ivanov, no).Status, 'F');
    const TCMTradeTable placed = ExpectTradePush(ivanov, no);
    ASSERT_EQ(placed.Status, 'O');
    ivanov.Drop();

    ASSERT_NO_FATAL_FAILURE(StartServer(QuickOrders(0), fDb));
    // Waits for the status event carrying both the trade number and the order number from before
    // the stop.
    ASSERT_TRUE(WaitForEventStarting(QStringLiteral("trade-status trade=%1 status=M order=%2 ").arg(no).arg(placed.OrderNo)));
    TTestClient again;
    ASSERT_NO_FATAL_FAILURE(LogOn(again, QStringLiteral("IVANOV")));
    const TTradeList list = AskTrades(again, 0);
    ASSERT_EQ(list.Records.size(), 1u);
    EXPECT_EQ(list.Records[0].Status, 'M');
    EXPECT_EQ(list.Records[0].OrderNo, placed.OrderNo);
    EXPECT_EQ(list.Records[0].MatchQty, 3000);
}

TEST_F(StorageTest, AChangeTheDatabaseRefusesIsAnErrorAndChangesNothing)
{
    TTestClient ivanov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    const QString ticket = FxTicket(QStringLiteral("BUY"), QStringLiteral("USD/RUB"), QStringLiteral("1000000.00"));
    const int kept = Capture(ivanov, NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'E', ticket));
    ExpectTradePush(ivanov, kept);
    const int32_t seq = TradeSeqNum();
    {
        // While `full` lives, a new capture and a confirmation of the stored trade are both
        // refused with the same text, and no push follows either one.
        const TFileSizeLimit full;
        ivanov.Send(cmCaptureTrade, NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'E', ticket).Encode(), 81);
        ExpectFailed(ivanov, cmCaptureTrade, 81, QStringLiteral("Nothing was changed: the server cannot store it"));
        TCMCaptureTrade confirm = NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'F', ticket);
        confirm.TradeNo = kept;
        ivanov.Send(cmCaptureTrade, confirm.Encode(), 82);
        ExpectFailed(ivanov, cmCaptureTrade, 82, QStringLiteral("Nothing was changed: the server cannot store it"));
        ExpectNothingMore(ivanov);
    }
    // The refused changes leave the trade sequence number as it was.
    EXPECT_EQ(TradeSeqNum(), seq);
    ASSERT_TRUE(WaitForEventStarting(
        QStringLiteral("trade-command-failed conn=1 command=cmCaptureTrade address=0 reason=\"the database %1 cannot be written: ").arg(fDb)));

    // Once the disk has room again, the next capture takes the next number.
    const int next = Capture(ivanov, NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'E', ticket));
    // The refused capture took no number, so the next capture gets exactly one more than `kept`.
    EXPECT_EQ(next, kept + 1);
    ExpectTradePush(ivanov, next);
    ivanov.Drop();
    ASSERT_NO_FATAL_FAILURE(StartServer(QuickOrders(), fDb));
    TTestClient again;
    ASSERT_NO_FATAL_FAILURE(LogOn(again, QStringLiteral("IVANOV")));
    const TTradeList list = AskTrades(again, 0);
    ASSERT_EQ(list.Records.size(), 2u);
    // The refused confirmation did not change the stored trade, which is still 'E' after the
    // restart.
    EXPECT_EQ(list.Records[0].Status, 'E');
}

TEST_F(StorageTest, SeededDataIsStoredLikeAnyOther)
{
    // Seeds the server that SetUp started. The restart then shows that the 40 talks and 120 trades
    // reached fDb.
    fServer->Invoke([](TDealingServer& server) { SeedScaleData(server, 40, 120); });
    ASSERT_NO_FATAL_FAILURE(StartServer(QuickOrders(), fDb));
    int talks = 0, trades = 0;
    fServer->Invoke([&](TDealingServer& server) {
        talks = server.Talks().Count();
        trades = int(server.Trades().All().size());
    });
    EXPECT_EQ(talks, 40);
    EXPECT_EQ(trades, 120);
}

TEST(StorageFiles, AFileThatIsNotTheServersDatabaseIsRefusedByNameAndLeftAsItIs)
{
    QTemporaryDir dir;
    // A database of this server with a few rows, written out whole (the log folded in at close).
    const QString good = dir.filePath(QStringLiteral("good.db"));
    {
        // 200 rows with 300-character tickets in one committed transaction make the file larger
        // than 20 pages of 4096 bytes. The store closes at the end of the block.
        const auto store = TDealingStore::Open(good);
        TDealingStore::TTransaction transaction(*store);
        for (int i = 1; i <= 200; ++i) {
            TDealingStore::TTradeRow row;
            row.No = i;
            row.Status = 'E';
            row.Ticket = QString(300, u'x');
            row.Seq = i;
            store->SaveTrade(row);
        }
        transaction.Commit();
    }
    const QByteArray goodBytes = ReadAll(good);
    // More than 81920 bytes, so the write at page 10 (offset 40960) in the damaged case lands
    // inside the file.
    ASSERT_GT(goodBytes.size(), 20 * 4096);

    struct TCase {
        const char* Name;
        std::function<void(const QString& file)> Make;
        QString Error;
    };
    const TCase cases[] = {
        {"a text file", [](const QString& file) { WriteAt(file, 0, QByteArray("just some text, not a database\n").repeated(200)); },
         QStringLiteral("cannot be read")},
        {"another program's database",
         [&](const QString& file) {
             QFile::copy(good, file);
             WriteAt(file, 68, BigEndian(0x12345678)); // the header's application id
         },
         QStringLiteral("is not a database of the dealing server")},
        {"a newer version's database",
         [&](const QString& file) {
             QFile::copy(good, file);
             WriteAt(file, 60, BigEndian(99)); // the header's user version
         },
         QStringLiteral("was written by a newer version")},
        {"a damaged database",
         [&](const QString& file) {
             QFile::copy(good, file);
             WriteAt(file, 10 * 4096, QByteArray(4096, '\x5A'));
         },
         QStringLiteral("damaged")},
        {"a folder", [](const QString& file) { QDir().mkpath(file); }, QStringLiteral("is not a file")},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(QStringLiteral("case-%1.db").arg(++n));
        c.Make(file);
        // A snapshot taken before the start attempt, so the test can check that a refused server
        // leaves the file byte for byte as it was.
        const QByteArray before = ReadAll(file);
        TLocalServer server(TradesConfig(QuickOrders()), TLocalServerOptions{.Database = file});
        EXPECT_FALSE(server.Start());
        EXPECT_TRUE(server.ErrorText().contains(file)) << server.ErrorText().toStdString();
        EXPECT_TRUE(server.ErrorText().contains(c.Error)) << server.ErrorText().toStdString();
        EXPECT_EQ(ReadAll(file), before) << "the file must be left as it was";
        // The refused start must also leave no "-wal" file beside the database.
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    }
}

TEST_F(StorageTest, TheConsoleBacksUpTheRunningServersDatabaseWhichNoOtherServerMayOpen)
{
    TTestClient ivanov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    const QString ticket = FxTicket(QStringLiteral("BUY"), QStringLiteral("USD/RUB"), QStringLiteral("1000000.00"));
    const int no = Capture(ivanov, NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'E', ticket));
    ExpectTradePush(ivanov, no);

    const QString copy = fDir.filePath(QStringLiteral("copy.db"));
    const auto console = [&](const QString& line) {
        QStringList lines;
        fServer->Invoke([&](TDealingServer& server) { lines = RunConsoleCommand(server, line).Lines; });
        return lines.join(u'\n');
    };
    // The first backup writes the copy; a second backup to the same path is refused because the
    // file exists.
    EXPECT_EQ(console(QStringLiteral("backup ") + copy), QStringLiteral("ok backup file=\"%1\"").arg(copy));
    const QString again = console(QStringLiteral("backup ") + copy);
    EXPECT_TRUE(again.startsWith(QStringLiteral("error backup: %1 exists").arg(copy))) << again.toStdString();

    // The copy is a database of its own.
    std::vector<QString> tickets;
    // The copy opens on its own through TDealingStore and holds the one trade with its ticket.
    TDealingStore::Open(copy)->ForEachTrade([&](TDealingStore::TTradeRow& row) { tickets.push_back(row.Ticket); });
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0], ticket);

    // A second server on the database of the running one fails to start, and its error names the
    // file and says it is locked.
    TLocalServer second(TradesConfig(QuickOrders()), TLocalServerOptions{.Database = fDb});
    EXPECT_FALSE(second.Start());
    EXPECT_TRUE(second.ErrorText().contains(fDb)) << second.ErrorText().toStdString();
    EXPECT_TRUE(second.ErrorText().contains(QStringLiteral("locked"))) << second.ErrorText().toStdString();
}
