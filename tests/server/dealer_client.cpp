/*
 * Wraps the real chat client for tests, with short transport timings, every received frame kept in
 * Unclaimed and the reason of the last state change in LastReason. LogOn swaps in a state handler
 * that notes when connecting ends, then restores the plain one. Everything depends on PumpUntil,
 * which drives this thread's event loop so that the client's work happens at all.
 */
#include "dealer_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

TDealerClient::TDealerClient()
{
    TTransportTimings quick;
    quick.DiscoveryAttempts = 1;
    quick.DiscoveryWait = 500;
    quick.HelloWait = 1000;
    quick.IdleWait = 100;
    Client.SetTransportTimings(quick);
    Client.OnStateChanged = [this](TKoviChatClient*, TChatMarketState, const EKoviChatTransportError* reason) {
        LastReason = reason ? reason->Message() : QString();
    };
    Client.OnDataReceived = [this](TKoviChatClient*, const TKoviChatFrame& frame) {
        Unclaimed.push_back(std::make_unique<TKoviChatFrame>(frame));
    };
}

// Client is destroyed after LastReason and Unclaimed, so its handlers are cleared before either
// member goes.
TDealerClient::~TDealerClient()
{
    Client.OnStateChanged = nullptr;
    Client.OnDataReceived = nullptr;
}

bool TDealerClient::LogOn(const TLocalServer& server, const QString& market, const QString& user, const QString& password)
{
    bool ended = false;
    Client.OnStateChanged = [&](TKoviChatClient*, TChatMarketState state, const EKoviChatTransportError* reason) {
        LastReason = reason ? reason->Message() : QString();
        ended |= state == msConnected || state == msDisconnected;
    };
    Client.Connect(QStringLiteral("127.0.0.1"), QString::number(server.UdpPort()), market, user, password,
                   QStringLiteral("Russian"), QStringLiteral("server test"));
    PumpUntil([&] { return ended; });
    Client.OnStateChanged = [this](TKoviChatClient*, TChatMarketState, const EKoviChatTransportError* reason) {
        LastReason = reason ? reason->Message() : QString();
    };
    return Client.State() == msConnected;
}

void TDealerClient::LogOff()
{
    Client.Disconnect();
    PumpUntil([&] { return Client.State() == msDisconnected; });
}

bool TDealerClient::PumpUntil(const std::function<bool()>& done, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    // The condition is checked once more after the deadline, so success at the last moment still
    // counts.
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return done();
}
