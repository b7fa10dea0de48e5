/*
 * Start takes the test's configuration or the sample file, validates it, builds the dealing server
 * and opens its data on the calling thread. It then moves the server to a new thread and starts it
 * there with a blocking call, so the ports are known when Start returns. Stop quits that thread,
 * and the server is deleted on it through deleteLater when the thread finishes. Event lines are
 * appended on the server thread and read on the test thread, so both sides take the mutex. Invoke
 * runs an action on the server thread and waits for it.
 */
#include "support/local_server.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

TLocalServer::TLocalServer() = default;

TLocalServer::TLocalServer(TLocalServerOptions options)
    : fOptions(options)
{
}

TLocalServer::TLocalServer(TServerConfig config, TLocalServerOptions options)
    : fConfig(std::move(config)), fOptions(options)
{
}

TLocalServer::~TLocalServer()
{
    Stop();
}

bool TLocalServer::Start()
{
    // A second Start while the server runs does nothing and reports success.
    if (fServer)
        return true;
    TServerConfig config;
    try {
        if (fConfig) {
            config = *fConfig;
            config.Validate(QStringLiteral("test configuration"));
        } else {
            config = TServerConfig::FromFile(QStringLiteral(KOVI_SERVER_SAMPLE_CONFIG));
        }
    } catch (const EServerConfigError& e) {
        fError = e.Message();
        return false;
    }

    TServerOptions options;
    options.ListenAddress = QHostAddress(QHostAddress::LocalHost);
    options.TcpPort = fOptions.TcpPort;
    options.UdpPort = fOptions.UdpPort;
    options.Hello = fOptions.Hello;
    options.HelloDelayMs = fOptions.HelloDelayMs;
    options.LogonTimeoutMs = fOptions.LogonTimeoutMs;
    options.MaxPendingPerAddress = fOptions.MaxPendingPerAddress;

    // The server is moved to the thread before it opens its sockets, so they belong to the
    // thread whose event loop serves them.
    auto server = std::make_unique<TDealingServer>(std::move(config), options);
    // The server is the context object, so this lambda runs on the server's thread; the mutex is
    // what lets Events() read the list from the test thread.
    QObject::connect(server.get(), &TDealingServer::EventLogged, server.get(), [this](const QString& line) {
        QMutexLocker lock(&fEventsLock);
        fEvents.append(line);
    });
    try {
        std::unique_ptr<TDealingStore> store;
        // With no database path the store stays null, which keeps the data in memory.
        if (!fOptions.Database.isEmpty())
            store = TDealingStore::Open(fOptions.Database);
        fStateNote = server->OpenData(std::move(store), fOptions.StateFile);
    } catch (const EDealingStoreError& e) {
        fError = e.Message();
        return false;
    }

    fThread = std::make_unique<QThread>();
    fThread->setObjectName(QStringLiteral("LocalDealingServer"));
    fThread->start();
    server->moveToThread(fThread.get());
    // From here the thread owns the server: the connection below deletes it when the thread
    // finishes, so nothing else may delete it.
    TDealingServer* running = server.release();
    QObject::connect(fThread.get(), &QThread::finished, running, &QObject::deleteLater);
    bool started = false;
    // The blocking queued call waits until the lambda has run on the server thread, which keeps
    // the captures by reference to locals and members valid.
    QMetaObject::invokeMethod(
        running,
        [&] {
            started = running->Start(&fError);
            fTcpPort = running->TcpPort();
            fUdpPort = running->UdpPort();
        },
        Qt::BlockingQueuedConnection);
    fServer = running;
    // On a failed start the thread is ended at once, and fError keeps the message the server's
    // Start wrote.
    if (!started)
        Stop();
    return started;
}

void TLocalServer::Stop()
{
    // Without a thread the server is not running, so Stop after Stop and the destructor after Stop
    // do nothing.
    if (!fThread)
        return;
    // The server is deleted on its own thread as the thread finishes (see Start).
    fServer = nullptr;
    fThread->quit();
    // The wait blocks until the event loop has ended, so the server is deleted before Stop
    // returns.
    fThread->wait();
    fThread.reset();
}

QStringList TLocalServer::Events() const
{
    QMutexLocker lock(&fEventsLock);
    return fEvents;
}

void TLocalServer::Invoke(const std::function<void(TDealingServer&)>& action)
{
    Q_ASSERT(fServer);
    // The call blocks, so capturing `action` by reference is valid; Q_ASSERT checks the running
    // server only in debug builds.
    QMetaObject::invokeMethod(fServer, [&] { action(*fServer); }, Qt::BlockingQueuedConnection);
}
