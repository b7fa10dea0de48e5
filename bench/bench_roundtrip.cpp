// A heartbeat and its reply through the transport and the local server on loopback, from the main
// thread's Write to the main thread's delivery, against a raw TCP ping-pong of the same size
// between two loopback sockets with an echo thread, measured in the same run.
#include "latency.h"

#include "protocol/transport.h"
#include "support/local_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <thread>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kWarmup = 200;
constexpr int kSamples = 3000;

struct TLoopListener : TKoviChatTransport::IListener {
    QEventLoop* Loop = nullptr;
    TChatMarketState State = msDisconnected;
    int Replies = 0;
    void StateChanged(TKoviChatTransport*, TChatMarketState s, std::unique_ptr<EKoviChatTransportError> reason) override
    {
        State = s;
        if (reason)
            std::fprintf(stderr, "transport: %s\n", reason->what());
        if (Loop)
            Loop->quit();
    }
    void DataReceived(TKoviChatTransport*, std::unique_ptr<TKoviChatFrame> frame) override
    {
        if (frame->MsgType() == cmHeartbeat)
            ++Replies;
        if (Loop)
            Loop->quit();
    }
};

bool TransportRoundTrips(TLatency& latency)
{
    TLocalServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "local server: %s\n", qPrintable(server.ErrorText()));
        return false;
    }
    TLoopListener listener;
    TKoviChatTransport transport(&listener, 5000, QStringLiteral("127.0.0.1"), QString::number(server.UdpPort()),
                                 QStringLiteral("DEAL"), QStringLiteral("PETROV"), QStringLiteral("petrov1"),
                                 QStringLiteral("English"), QStringLiteral("bench"));
    QEventLoop loop;
    listener.Loop = &loop;
    transport.start();
    while (listener.State != msConnected && listener.State != msDisconnected)
        loop.exec();
    if (listener.State != msConnected)
        return false;
    for (int i = 0; i < kWarmup + kSamples; ++i) {
        const int before = listener.Replies;
        const auto start = std::chrono::steady_clock::now();
        transport.Write(cmHeartbeat, QByteArray(), 0, 4, -1);
        while (listener.Replies == before)
            loop.exec();
        if (i >= kWarmup)
            latency.Add(std::chrono::steady_clock::now() - start);
    }
    transport.Terminate();
    while (listener.State != msDisconnected)
        loop.exec();
    return true;
}

void RawPingPong(TLatency& latency)
{
    int pair[2];
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), len);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    pair[0] = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(pair[0], reinterpret_cast<sockaddr*>(&addr), len);
    pair[1] = ::accept(listener, nullptr, nullptr);
    const int one = 1;
    for (int fd : pair)
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    auto readAll = [](int fd, char* b, int n) {
        for (int got = 0; got < n;) {
            const ssize_t r = ::read(fd, b + got, size_t(n - got));
            if (r <= 0)
                return false;
            got += int(r);
        }
        return true;
    };
    std::thread echo([&] {
        char b[kHeaderSize];
        while (readAll(pair[1], b, kHeaderSize))
            ::write(pair[1], b, kHeaderSize);
    });
    const QByteArray ping = BuildMessage(cmHeartbeat, QByteArray(), 0, 4);
    char b[kHeaderSize];
    for (int i = 0; i < kWarmup + kSamples; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ::write(pair[0], ping.constData(), kHeaderSize);
        readAll(pair[0], b, kHeaderSize);
        if (i >= kWarmup)
            latency.Add(std::chrono::steady_clock::now() - start);
    }
    ::shutdown(pair[0], SHUT_RDWR);
    echo.join();
    for (int fd : {pair[0], pair[1], listener})
        ::close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TLatency raw;
    TLatency transport;
    RawPingPong(raw);
    if (!TransportRoundTrips(transport))
        return 1;
    raw.Print("raw TCP ping-pong");
    transport.Print("transport + local server");
    const double p50 = transport.Percentile(50) / raw.Percentile(50);
    const double p99 = transport.Percentile(99) / raw.Percentile(99);
    std::printf("ratio p50 = %.2f, p99 = %.2f (target <= 3): %s\n", p50, p99, p50 <= 3 ? "met" : "MISSED");
    return 0;
}
