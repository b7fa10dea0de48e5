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

    fThread = std::make_unique<QThread>();
    fThread->setObjectName(QStringLiteral("LocalDealingServer"));
    fThread->start();

    // The server is moved to the thread before it opens its sockets, so they belong to the
    // thread whose event loop serves them.
    auto* server = new TDealingServer(std::move(config), options);
    fStateNote = server->Passwords().Load(fOptions.StateFile);
    QObject::connect(server, &TDealingServer::EventLogged, server, [this](const QString& line) {
        QMutexLocker lock(&fEventsLock);
        fEvents.append(line);
    });
    server->moveToThread(fThread.get());
    QObject::connect(fThread.get(), &QThread::finished, server, &QObject::deleteLater);
    bool started = false;
    QMetaObject::invokeMethod(
        server,
        [&] {
            started = server->Start(&fError);
            fTcpPort = server->TcpPort();
            fUdpPort = server->UdpPort();
        },
        Qt::BlockingQueuedConnection);
    fServer = server;
    if (!started)
        Stop();
    return started;
}

void TLocalServer::Stop()
{
    if (!fThread)
        return;
    // The server is deleted on its own thread as the thread finishes (see Start).
    fServer = nullptr;
    fThread->quit();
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
    QMetaObject::invokeMethod(fServer, [&] { action(*fServer); }, Qt::BlockingQueuedConnection);
}
