#pragma once
// The local dealing server running in the test process, on a thread of its own with its own event
// loop, on 127.0.0.1 with free TCP and UDP ports. Tests talk to it over real loopback sockets
// from the test thread, blocking or event-driven, without deadlocking against it.
//
//     TLocalServer server;               // sample configuration, default greeting
//     ASSERT_TRUE(server.Start());
//     socket.connectToHost(QHostAddress::LocalHost, server.TcpPort());

#include "protocol/transport.h"
#include "server/dealing_server.h"
#include "server/server_config.h"

#include <QMutex>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QThread;

// Discovery and logon waits for a server on loopback: one probe, short waits, so a test that
// fails to connect fails fast.
inline TTransportTimings QuickLocalTimings()
{
    TTransportTimings quick;
    quick.DiscoveryAttempts = 1;
    quick.DiscoveryWait = 100;
    quick.HelloWait = 300;
    quick.IdleWait = 100;
    return quick;
}

struct TLocalServerOptions {
    bool Hello = true;       // false: like --no-hello
    int HelloDelayMs = 100;  // like --hello-delay
    int LogonTimeoutMs = 10000;    // like --logon-timeout
    int MaxPendingPerAddress = 16; // like --max-pending-per-address
    QString Database = {};   // like --db; empty keeps everything in memory (--in-memory)
    QString StateFile = {};  // like --state: an earlier version's password file, read once
    quint16 TcpPort = 0;     // 0: a free port; a server started again takes the ports it had
    quint16 UdpPort = 0;
};

class TLocalServer {
public:
    // With the sample configuration shipped next to the server.
    TLocalServer();
    explicit TLocalServer(TLocalServerOptions options);
    // With a configuration built by the test; Start() validates it.
    explicit TLocalServer(TServerConfig config, TLocalServerOptions options = {});
    ~TLocalServer();

    TLocalServer(const TLocalServer&) = delete;
    TLocalServer& operator=(const TLocalServer&) = delete;

    // Returns once the server listens on both ports; false (see ErrorText) when the configuration
    // is invalid, the database cannot be used or a port cannot be bound.
    bool Start();
    // Closes every connection and ends the thread; the destructor does it too.
    void Stop();

    quint16 TcpPort() const { return fTcpPort; }
    quint16 UdpPort() const { return fUdpPort; }
    const QString& ErrorText() const { return fError; }
    // The operator's note about the data (the state file taken over), as the program prints it
    // on standard error.
    const QString& StateNote() const { return fStateNote; }

    // The server's event lines so far ("connected conn=1 peer=...", "logon-ok conn=1 ...").
    QStringList Events() const;

    // Runs `action` on the server's thread and waits for it: the only safe way to look at or use
    // the server's registry from a test.
    void Invoke(const std::function<void(TDealingServer&)>& action);

private:
    std::optional<TServerConfig> fConfig; // empty: load the sample file
    TLocalServerOptions fOptions;
    std::unique_ptr<QThread> fThread;
    TDealingServer* fServer = nullptr; // lives on fThread
    quint16 fTcpPort = 0;
    quint16 fUdpPort = 0;
    QString fError;
    QString fStateNote;
    mutable QMutex fEventsLock;
    QStringList fEvents;
};
