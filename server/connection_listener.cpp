/*
 * Opens a non-blocking listening socket through the system calls and turns readiness on it into
 * accepted QTcpSockets. Listen binds the socket, reads back the actual port and installs a read
 * notifier. OnReadable then accepts until the kernel queue is empty and emits Accepted once per
 * socket. An accept that fails for any reason other than an empty queue, an interrupt or an
 * aborted peer switches the notifier off. The single-shot fResume timer switches it back on after
 * fPauseMs.
 */
#include "server/connection_listener.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

// A negative pause is clamped to 0, so watching resumes on the next pass of the event loop.
TConnectionListener::TConnectionListener(int pauseMs, QObject* parent) : QObject(parent), fPauseMs(std::max(0, pauseMs))
{
    fResume.setSingleShot(true);
    connect(&fResume, &QTimer::timeout, this, [this] {
        // The notifier is null until Listen succeeds.
        if (fNotifier)
            fNotifier->setEnabled(true);
    });
}

TConnectionListener::~TConnectionListener()
{
    if (fFd >= 0)
        ::close(fFd);
}

bool TConnectionListener::Listen(const QHostAddress& address, quint16 port, QString* error)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof *in6;
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *in4;
    }
    // Non-blocking, so the accept loop in OnReadable ends with EAGAIN instead of waiting for the
    // next connection.
    fFd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    // SO_REUSEADDR lets a restarted server bind the port while connections of the last run are
    // still in TIME_WAIT.
    if (fFd < 0 || ::setsockopt(fFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fFd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fFd, SOMAXCONN) != 0) {
        *error = SystemError(errno);
        if (fFd >= 0)
            ::close(fFd);
        fFd = -1;
        return false;
    }
    // With port 0 the kernel picks a free port, and getsockname reads it back. If that call fails,
    // fPort stays 0.
    if (::getsockname(fFd, reinterpret_cast<sockaddr*>(&storage), &length) == 0)
        fPort = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                         : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    fNotifier = new QSocketNotifier(fFd, QSocketNotifier::Read, this);
    connect(fNotifier, &QSocketNotifier::activated, this, &TConnectionListener::OnReadable);
    return true;
}

void TConnectionListener::OnReadable()
{
    for (;;) {
        const int fd = ::accept4(fFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int code = errno;
            // These end the loop without a pause. The notifier stays enabled and fires again for
            // any connection still queued.
            if (code == EAGAIN || code == EWOULDBLOCK || code == EINTR || code == ECONNABORTED)
                return;
            // Out of descriptors or memory: trying again at once would only fail again.
            fNotifier->setEnabled(false);
            fResume.start(fPauseMs);
            Q_EMIT Paused(SystemError(code));
            return;
        }
        auto* socket = new QTcpSocket;
        // A descriptor the socket cannot adopt is closed, and the loop goes on to the next queued
        // connection.
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        // Ownership of the socket passes to the receiver.
        Q_EMIT Accepted(socket);
    }
}
