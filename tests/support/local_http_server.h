#pragma once
// A small HTTP server on 127.0.0.1 for tests of HTTP clients (the update check): every request
// gets the same answer, after a delay, from the test thread's event loop (modal loops run it too).

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QTcpServer;

class TLocalHttpServer : public QObject {
public:
    struct TAnswer {
        int Status = 200;
        QByteArray Body;
        int DelayMs = 0;
        bool CloseWithoutAnswer = false;
    };

    explicit TLocalHttpServer(QObject* parent = nullptr);
    bool Start();
    void SetAnswer(const TAnswer& answer) { fAnswer = answer; }
    // "http://127.0.0.1:port"
    QString Address() const;
    // The request lines received so far ("GET /path HTTP/1.1").
    const QStringList& Requests() const { return fRequests; }

private:
    QTcpServer* fServer;
    TAnswer fAnswer;
    QStringList fRequests;
};
