/*
 * Each accepted connection is answered once. Its first complete line is recorded as the request.
 * After the answer's delay, the answer set at that moment is written as a full response with
 * Content-Length and "Connection: close", or the socket is closed with nothing written. Sockets
 * delete themselves once disconnected, and the delayed reply checks for that before touching its
 * socket.
 */
#include "support/local_http_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

TLocalHttpServer::TLocalHttpServer(QObject* parent)
    : QObject(parent)
    , fServer(new QTcpServer(this))
{
    connect(fServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = fServer->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // Nothing happens until a whole line has arrived, and the "answered" property
                // makes later data on the same socket do nothing, so each connection gets one
                // request and one reply.
                if (!socket->canReadLine() || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                fRequests << QString::fromLatin1(socket->readLine()).trimmed();
                // The answer is copied when the request arrives, so a SetAnswer call made during
                // the delay does not change this reply.
                const TAnswer answer = fAnswer;
                // The guard turns null if the socket was deleted during the delay (the client
                // disconnected), and the reply is then dropped.
                QPointer<QTcpSocket> guard(socket);
                QTimer::singleShot(answer.DelayMs, this, [guard, answer] {
                    if (!guard)
                        return;
                    if (!answer.CloseWithoutAnswer) {
                        guard->write(QByteArray("HTTP/1.1 ") + QByteArray::number(answer.Status)
                                     + " X\r\nContent-Type: application/xml\r\nContent-Length: "
                                     + QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n\r\n"
                                     + answer.Body);
                        guard->flush();
                    }
                    guard->disconnectFromHost();
                });
            });
        }
    });
}

bool TLocalHttpServer::Start()
{
    // Port 0 lets the system pick a free port; Address reads the chosen one back with
    // serverPort().
    return fServer->listen(QHostAddress::LocalHost, 0);
}

QString TLocalHttpServer::Address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(fServer->serverPort());
}
