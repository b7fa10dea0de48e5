// A heartbeat and its reply through the transport and the local server on loopback, from the main
// thread's Write to the main thread's delivery, against two baselines measured in the same run:
// a raw TCP ping-pong of the same 20 bytes between two loopback sockets with an echo thread, and
// a raw relay of the transport's own shape (main thread -> worker thread by eventfd -> echo thread
// by TCP and back -> main thread by eventfd), which has the same four thread wake-ups and no Qt.
#include "diag/startup.h"
#include "latency.h"
#include "loopback.h"

#include "protocol/transport.h"
#include "support/local_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 40;         // raw and transport take turns, so both see the same machine
constexpr int kSamplesPerRound = 100;
constexpr int kWarmup = 200;

struct TLoopListener : TKoviChatTransport::IListener {
    QEventLoop* Loop = nullptr;
    TChatMarketState State = msConnecting; // until the transport reports
    int Replies = 0;
    void StateChanged(TKoviChatTransport*, TChatMarketState s, std::unique_ptr<EKoviChatTransportError> reason) override
    {
        State = s;
        if (reason)
            std::fprintf(stderr, "transport: %s\n", reason->what());
        Loop->quit();
    }
    void DataReceived(TKoviChatTransport*, std::unique_ptr<TKoviChatFrame> frame) override
    {
        if (frame->MsgType() == cmHeartbeat)
            ++Replies;
        Loop->quit();
    }
};

// A heartbeat written on the main thread until its reply is delivered on the main thread.
class TTransportPath {
public:
    bool Start()
    {
        if (!fServer.Start()) {
            std::fprintf(stderr, "local server: %s\n", qPrintable(fServer.ErrorText()));
            return false;
        }
        fListener.Loop = &fLoop;
        fTransport = std::make_unique<TKoviChatTransport>(
            &fListener, 5000, QStringLiteral("127.0.0.1"), QString::number(fServer.UdpPort()), QStringLiteral("DEAL"),
            QStringLiteral("PETROV"), QStringLiteral("petrov1"), QStringLiteral("English"), QStringLiteral("bench"));
        fTransport->start();
        while (fListener.State == msConnecting)
            fLoop.exec();
        return fListener.State == msConnected;
    }
    std::chrono::steady_clock::duration RoundTrip()
    {
        const int before = fListener.Replies;
        const auto start = std::chrono::steady_clock::now();
        fTransport->Write(cmHeartbeat, QByteArray(), 0, 4, -1);
        while (fListener.Replies == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return std::chrono::steady_clock::now() - start;
    }
    ~TTransportPath()
    {
        if (!fTransport)
            return;
        fTransport->Terminate();
        while (fListener.State != msDisconnected)
            fLoop.exec();
    }

private:
    TLocalServer fServer;
    QEventLoop fLoop;
    TLoopListener fListener;
    std::unique_ptr<TKoviChatTransport> fTransport;
};

bool ReadAll(int fd, char* b) { return ReadExactly(fd, b, kHeaderSize); }

// Two connected loopback sockets with an echo thread on the second.
class TEchoPair {
public:
    TEchoPair()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        fClient = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(fClient, reinterpret_cast<sockaddr*>(&addr), len);
        fEchoSocket = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        const int one = 1;
        for (int fd : {fClient, fEchoSocket})
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        fEcho = std::thread([this] {
            char b[kHeaderSize];
            while (ReadAll(fEchoSocket, b))
                ::write(fEchoSocket, b, kHeaderSize);
        });
    }
    ~TEchoPair()
    {
        ::shutdown(fClient, SHUT_RDWR);
        fEcho.join();
        ::close(fClient);
        ::close(fEchoSocket);
    }
    int Client() const { return fClient; }

private:
    int fClient = -1;
    int fEchoSocket = -1;
    std::thread fEcho;
};

const QByteArray& Ping()
{
    static const QByteArray ping = BuildMessage(cmHeartbeat, QByteArray(), 0, 4);
    return ping;
}

// The same 20 bytes written and read back by the main thread itself.
class TRawPath {
public:
    std::chrono::steady_clock::duration RoundTrip()
    {
        char b[kHeaderSize];
        const auto start = std::chrono::steady_clock::now();
        ::write(fPair.Client(), Ping().constData(), kHeaderSize);
        ReadAll(fPair.Client(), b);
        return std::chrono::steady_clock::now() - start;
    }

private:
    TEchoPair fPair;
};

// The transport's shape without Qt: the main thread hands the message to a worker by eventfd, the
// worker writes it and waits for the echo, then hands it back by eventfd.
class TRelayPath {
public:
    TRelayPath()
    {
        fWorker = std::thread([this] {
            char b[kHeaderSize];
            for (;;) {
                pollfd fds[2] = {{fPair.Client(), POLLIN, 0}, {fToWorker, POLLIN, 0}};
                ::poll(fds, 2, 1000);
                if (fStop)
                    return;
                eventfd_t v;
                if (fds[1].revents && ::eventfd_read(fToWorker, &v) == 0)
                    ::write(fPair.Client(), Ping().constData(), kHeaderSize);
                if (fds[0].revents && ReadAll(fPair.Client(), b))
                    ::eventfd_write(fToMain, 1);
            }
        });
    }
    ~TRelayPath()
    {
        fStop = true;
        ::eventfd_write(fToWorker, 1);
        fWorker.join();
        ::close(fToWorker);
        ::close(fToMain);
    }
    std::chrono::steady_clock::duration RoundTrip()
    {
        const auto start = std::chrono::steady_clock::now();
        ::eventfd_write(fToWorker, 1);
        pollfd fd{fToMain, POLLIN, 0};
        ::poll(&fd, 1, -1);
        eventfd_t v;
        ::eventfd_read(fToMain, &v);
        return std::chrono::steady_clock::now() - start;
    }

private:
    TEchoPair fPair;
    int fToWorker = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    int fToMain = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::atomic<bool> fStop = false;
    std::thread fWorker;
};

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    TRawPath raw;
    TRelayPath relay;
    TTransportPath transport;
    if (!transport.Start())
        return 1;
    for (int i = 0; i < kWarmup; ++i) {
        raw.RoundTrip();
        relay.RoundTrip();
        transport.RoundTrip();
    }
    TLatency rawLatency;
    TLatency relayLatency;
    TLatency transportLatency;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kSamplesPerRound; ++i)
            rawLatency.Add(raw.RoundTrip());
        for (int i = 0; i < kSamplesPerRound; ++i)
            relayLatency.Add(relay.RoundTrip());
        for (int i = 0; i < kSamplesPerRound; ++i)
            transportLatency.Add(transport.RoundTrip());
    }
    rawLatency.Print("raw TCP ping-pong");
    relayLatency.Print("raw relay, transport shape");
    transportLatency.Print("transport + local server");
    for (auto [name, baseline] : {std::pair{"raw TCP ping-pong", &rawLatency}, std::pair{"raw relay", &relayLatency}}) {
        const double p50 = transportLatency.Percentile(50) / baseline->Percentile(50);
        const double p99 = transportLatency.Percentile(99) / baseline->Percentile(99);
        std::printf("ratio to %s: p50 = %.2f, p99 = %.2f (target <= 3): %s\n", name, p50, p99,
                    p50 <= 3 ? "met" : "MISSED");
    }
    return 0;
}
