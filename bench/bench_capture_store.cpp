// What keeping the server's data in its database costs. Trades captured through the protocol by a
// dealer's connection (each acknowledged only once it is committed) into the local server with its
// database, against the same run with the data in memory; target: at most 1.5 times as long. Then
// the server's start with 100,000 trades and 20,000 finished talks in the database (target: under
// 2 s), against a bare scan of the same rows.
//
//     bench_capture_store [--trades N] [--window W]    (defaults 100000 and 16 captures in flight)
#include "diag/startup.h"

#include "server/dealing_store.h"
#include "server/scale_seed.h"
#include "support/local_server.h"

#include "protocol/data_bodies.h"
#include "ticket/ticket_json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool WriteAll(int fd, const QByteArray& bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (w <= 0)
            return false;
        sent += w;
    }
    return true;
}

// A dealer's connection on a blocking socket: whole messages out, whole messages in.
class TDealerSocket {
public:
    ~TDealerSocket()
    {
        if (fFd >= 0)
            ::close(fFd);
    }

    bool Connect(quint16 port)
    {
        fFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(fFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return ::connect(fFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    bool Send(const QByteArray& message) { return WriteAll(fFd, message); }

    // The next message's header, its body skipped; false when the connection ended.
    bool Next(TChatMsgHdr& header)
    {
        char wire[kHeaderSize];
        if (!Read(wire, kHeaderSize))
            return false;
        header = DecodeHeader(wire);
        fBody.resize(header.MsgLen);
        return Read(fBody.data(), header.MsgLen);
    }

private:
    bool Read(char* buffer, qsizetype size)
    {
        for (qsizetype got = 0; got < size;) {
            const ssize_t r = ::read(fFd, buffer + got, size_t(size - got));
            if (r <= 0)
                return false;
            got += r;
        }
        return true;
    }

    int fFd = -1;
    QByteArray fBody;
};

QByteArray CaptureMessage(int i)
{
    TTicketValues values;
    values[tiDealType] = QStringLiteral("FX");
    values[tiSellBuy] = i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY");
    values[tiCurrency] = QStringLiteral("USD/RUB");
    values[tiSum1] = QStringLiteral("%1000000.00").arg(1 + i % 9);
    values[tiRate] = QStringLiteral("92.%1").arg(i % 100, 2, 10, QLatin1Char('0'));
    values[tiDate1] = QStringLiteral("2026-12-14");
    values[tiOurDetails] = QStringLiteral("40702810%1 Severny Trade Bank, Moscow").arg(i, 12, 10, QLatin1Char('0'));
    values[tiTheirDetails] = QStringLiteral("30101810400000000225 Volga Credit Bank, Samara");
    TCMCaptureTrade capture;
    capture.TradeDate = QDate(2026, 12, 14).startOfDay();
    capture.CpFirmID = QStringLiteral("VOLGA");
    capture.CpUserID = QStringLiteral("SMIRNOV");
    capture.Status = 'E';
    capture.DealType = QStringLiteral("FX");
    capture.Ticket = WriteTicketJson(values);
    return BuildMessage(cmCaptureTrade, capture.Encode(), 0, 1 + i % 1000);
}

// Seconds to capture `trades` trades with `window` captures in flight; negative on failure.
double CaptureRun(const QString& database, int trades, int window)
{
    TLocalServer server(TLocalServerOptions{.Hello = false, .Database = database});
    if (!server.Start()) {
        std::fprintf(stderr, "local server: %s\n", qPrintable(server.ErrorText()));
        return -1;
    }
    TDealerSocket dealer;
    TCMLogonPlain logon;
    logon.Market = QStringLiteral("DEAL");
    logon.UserID = QStringLiteral("PETROV");
    logon.Password = QStringLiteral("petrov1");
    TChatMsgHdr header;
    if (!dealer.Connect(server.TcpPort()) || !dealer.Send(BuildMessage(cmLogon, logon.Encode(), 0, 1)) ||
        !dealer.Next(header) || header.Flags != cfOk)
        return -1;
    std::vector<QByteArray> messages;
    messages.reserve(size_t(trades));
    for (int i = 0; i < trades; ++i)
        messages.push_back(CaptureMessage(i));

    QElapsedTimer timer;
    timer.start();
    int sent = 0, acknowledged = 0;
    while (sent < std::min(window, trades))
        dealer.Send(messages[size_t(sent++)]);
    while (acknowledged < trades) {
        if (!dealer.Next(header))
            return -1;
        if (header.MsgType != cmCaptureTrade)
            continue; // the push of the new trade to its firm
        if (header.Flags != cfOk) {
            std::fprintf(stderr, "a capture was refused\n");
            return -1;
        }
        ++acknowledged;
        if (sent < trades)
            dealer.Send(messages[size_t(sent++)]);
    }
    return timer.nsecsElapsed() / 1e9;
}

struct TStartTimes {
    double Start = -1; // open, check, load everything, listen
    double Scan = -1;  // the same rows read and dropped
};

TStartTimes StartRun(const QString& database, int talks, int trades)
{
    {
        TLocalServer seeding(TLocalServerOptions{.Database = database});
        if (!seeding.Start())
            return {};
        seeding.Invoke([&](TDealingServer& server) { SeedScaleData(server, talks, trades); });
    }
    TStartTimes times;
    QElapsedTimer timer;
    timer.start();
    {
        auto store = TDealingStore::Open(database);
        int rows = 0;
        store->ForEachTalk([&](TDealingStore::TTalkRow&) { ++rows; });
        store->ForEachTrade([&](TDealingStore::TTradeRow&) { ++rows; });
        times.Scan = timer.nsecsElapsed() / 1e9;
        if (rows != talks + trades)
            return {};
    }
    timer.restart();
    TLocalServer server(TLocalServerOptions{.Database = database});
    if (!server.Start())
        return {};
    times.Start = timer.nsecsElapsed() / 1e9;
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    int trades = 100000;
    int window = 16;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--trades"))
            trades = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--window"))
            window = std::max(1, args[i + 1].toInt());
    }

    QTemporaryDir dir;
    // Memory and database take turns, so both see the same machine; the better of two counts.
    double memory = 1e9, database = 1e9;
    for (int round = 0; round < 2; ++round) {
        const double m = CaptureRun({}, trades, window);
        const double d = CaptureRun(dir.filePath(QStringLiteral("captures-%1.db").arg(round)), trades, window);
        if (m < 0 || d < 0)
            return 1;
        memory = std::min(memory, m);
        database = std::min(database, d);
    }
    const double ratio = database / memory;
    std::printf("captures: %d trades, %d in flight: in memory %.2f s (%.1f us a trade), with the database %.2f s "
                "(%.1f us a trade)\n",
                trades, window, memory, memory * 1e6 / trades, database, database * 1e6 / trades);
    std::printf("ratio database / memory = %.2f (target <= 1.50): %s\n", ratio, ratio <= 1.5 ? "met" : "MISSED");

    const TStartTimes start = StartRun(dir.filePath(QStringLiteral("start.db")), 20000, 100000);
    if (start.Start < 0)
        return 1;
    std::printf("start with 100000 trades and 20000 talks: %.2f s (target < 2 s): %s; a bare scan of the rows %.2f s, "
                "ratio %.2f\n",
                start.Start, start.Start < 2 ? "met" : "MISSED", start.Scan, start.Start / start.Scan);
    return 0;
}
