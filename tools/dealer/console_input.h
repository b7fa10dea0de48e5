#pragma once
// Standard input as a stream of lines on the main thread's event loop.

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

class TConsoleInput : public QObject {
public:
    using TLineHandler = std::function<void(const QString& line)>;
    using TEndHandler = std::function<void()>;

    TConsoleInput(int fd, TLineHandler onLine, TEndHandler onEnd, QObject* parent = nullptr);

private:
    void ReadAvailable();

    int fFd;
    std::unique_ptr<QSocketNotifier> fNotifier;
    QByteArray fPending;
    TLineHandler fOnLine;
    TEndHandler fOnEnd;
};
