#pragma once
// The dealers' TCP port. It accepts connections itself rather than through QTcpServer, because it
// must see why an accept failed: when the process is out of file descriptors, the port stays
// readable and an accept loop that only retries would spin at full speed while no dealer gets
// in. Then it stops watching the port for a moment; connections wait in the kernel's queue.

#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QSocketNotifier;
class QTcpSocket;

class TConnectionListener : public QObject {
    Q_OBJECT
public:
    explicit TConnectionListener(int pauseMs, QObject* parent = nullptr);
    ~TConnectionListener() override;

    // Binds and listens; false with the system's reason otherwise.
    bool Listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 Port() const { return fPort; }

Q_SIGNALS:
    // A connected socket; the receiver takes ownership.
    void Accepted(QTcpSocket* socket);
    // Accepting stopped for the pause because an accept failed for lack of resources.
    void Paused(const QString& reason);

private:
    void OnReadable();

    const int fPauseMs;
    int fFd = -1;
    quint16 fPort = 0;
    QSocketNotifier* fNotifier = nullptr; // child
    QTimer fResume;
};
