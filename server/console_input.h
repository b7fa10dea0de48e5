#pragma once
// Lines typed on the server's standard input, delivered on the event loop, which never waits for
// them. The end of the input, or input that cannot be read (a terminal the server runs in the
// background of), ends the reading and nothing else: scripts start the server with its input
// from /dev/null.

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

class TConsoleInput : public QObject {
    Q_OBJECT
public:
    explicit TConsoleInput(QObject* parent = nullptr);

Q_SIGNALS:
    void LineRead(const QString& line);

private:
    void OnReadable();
    void Finish();

    QSocketNotifier* fNotifier = nullptr;
    QByteArray fPending; // an unfinished line
};
