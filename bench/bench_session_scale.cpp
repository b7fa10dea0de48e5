// A session that logs on to a server holding many trades and finished talks: the time from logon
// to the last trade body applied, the longest stall of the main thread's event loop (a 10 ms
// timer's longest gap; the target is 50 ms), the memory the client holds per trade, and the bytes
// on the wire against the bytes of the messages themselves. The server runs as a process of its
// own, seeded with made-up talks and trades, so the memory measured is the client's alone.
#include "seeded_server.h"

#include "diag/startup.h"

#include "core/manager.h"
#include "protocol/client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSeedTalks = 20000;

bool Measure(int seededTrades)
{
    TSeededServer server;
    if (!server.Start(QStringLiteral(KOVI_SERVER_SAMPLE_CONFIG), kSeedTalks, seededTrades))
        return false;

    const size_t heapBefore = HeapInUse();
    auto manager = std::make_unique<TKoviChatManager>();
    manager->OnStartSession = [](TKoviChatManager*, int, bool& accept) { accept = true; };
    int talkBodies = 0;
    int tradeBodies = 0;
    qint64 payloadBytes = 0;
    qint64 gapWork = 0;
    int gapFrames = 0;
    manager->OnUpdateBlotterItem = [&](TKoviChatManager*, TKoviChatTalk*) { ++talkBodies; };
    manager->OnTradeChanged = [&](TKoviChatManager*, TKoviChatTrade*) { ++tradeBodies; };
    TKoviChatClient* client = manager->ChatClient();
    auto managerData = client->OnDataReceived;
    client->OnDataReceived = [&, managerData](TKoviChatClient* sender, const TKoviChatFrame& frame) {
        payloadBytes += kHeaderSize + frame.Length();
        QElapsedTimer t;
        t.start();
        managerData(sender, frame);
        const qint64 us = t.nsecsElapsed() / 1000;
        gapWork += us;
        ++gapFrames;
    };

    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer heartbeat;
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.elapsed();
        if (gap > 50)
            std::printf("        stall of %lld ms: %d messages handled in it, %lld us of handling\n",
                        static_cast<long long>(gap), gapFrames, static_cast<long long>(gapWork));
        gapWork = 0;
        gapFrames = 0;
        longestGapMs = std::max(longestGapMs, gap);
        sinceTick.restart();
    });

    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    const auto done = [&] {
        const auto& trades = manager->Trades();
        return manager->IsConnected() && !trades.empty() && tradeBodies >= int(trades.size())
               && talkBodies >= int(manager->FinishedTalks().size()) && manager->IsQueredTradesBodyListEmpty()
               && manager->IsQueredTalksBodyListEmpty();
    };
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);

    QElapsedTimer elapsed;
    elapsed.start();
    sinceTick.start();
    heartbeat.start();
    check.start();
    manager->DoConnect(QStringLiteral("127.0.0.1"), QString::number(server.UdpPort()), QStringLiteral("PETROV"),
                       QStringLiteral("petrov1"));
    loop.exec();
    const qint64 ms = elapsed.elapsed();
    heartbeat.stop();
    if (!done()) {
        std::fprintf(stderr, "not all bodies arrived: trades %zu, trade bodies %d, talks %zu, talk bodies %d\n",
                     manager->Trades().size(), tradeBodies, manager->FinishedTalks().size(), talkBodies);
        return false;
    }
    const size_t heapAfter = HeapInUse();
    const size_t trades = manager->Trades().size();
    const size_t talks = manager->FinishedTalks().size() + manager->ActiveTalks().size();
    const qint64 wire = client->BytesReceived();
    std::printf("%7zu trades, %6zu talks: logon to last trade body %7.2f s (%6.0f trades/s); longest event-loop "
                "gap %4lld ms (target <= 50): %s\n",
                trades, talks, double(ms) / 1000, double(trades) / (double(ms) / 1000),
                static_cast<long long>(longestGapMs), longestGapMs <= 50 ? "met" : "MISSED");
    std::printf("        client heap %.1f MiB, %.0f bytes per trade (talks included); wire %.1f MiB for %.1f MiB of "
                "messages (ratio %.2f)\n",
                double(heapAfter - heapBefore) / (1 << 20), double(heapAfter - heapBefore) / double(trades),
                double(wire) / (1 << 20), double(payloadBytes) / (1 << 20), double(wire) / double(payloadBytes));
    manager->Disconnect();
    QEventLoop wait;
    QTimer::singleShot(0, [&] {
        if (manager->IsDisconnected())
            wait.quit();
    });
    manager->OnConStateChanged = [&](TKoviChatManager* m) {
        if (m->IsDisconnected())
            wait.quit();
    };
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    wait.exec();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    QList<int> sizes; // trades the server holds
    for (const QString& arg : app.arguments().mid(1))
        sizes << arg.toInt();
    // The seeded trades are spread over the firms' pairs: the dealer's firm is a party of half.
    if (sizes.isEmpty())
        sizes = {20000, 200000};
    for (int n : sizes)
        if (!Measure(n))
            return 1;
    return 0;
}
