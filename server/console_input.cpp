/*
 * Reads standard input in chunks whenever a notifier reports it readable. The bytes after the last
 * line break stay in fPending, and one LineRead is emitted per complete line, with a trailing
 * carriage return removed. End of input or a read error disables the notifier and flushes the
 * unfinished line.
 */
#include "server/console_input.h"

#include <QSocketNotifier>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

TConsoleInput::TConsoleInput(QObject* parent)
    : QObject(parent)
{
    // F_GETFD fails on a closed descriptor, so no notifier is made and no line is ever emitted.
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1)
        return; // started with standard input closed
    fNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(fNotifier, &QSocketNotifier::activated, this, &TConsoleInput::OnReadable);
}

void TConsoleInput::OnReadable()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        Finish();
        return;
    }
    fPending.append(buffer, qsizetype(n));
    qsizetype start = 0;
    for (qsizetype end; (end = fPending.indexOf('\n', start)) >= 0; start = end + 1) {
        QByteArray line = fPending.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        Q_EMIT LineRead(QString::fromUtf8(line));
    }
    fPending.remove(0, start);
}

void TConsoleInput::Finish()
{
    fNotifier->setEnabled(false);
    // A last line without a line break still counts.
    if (!fPending.isEmpty())
        Q_EMIT LineRead(QString::fromUtf8(std::exchange(fPending, {})));
}
