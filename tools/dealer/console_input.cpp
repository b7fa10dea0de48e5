/*
 * Turns reads from a descriptor into text lines on the event loop: the notifier calls
 * ReadAvailable when data waits, which splits on line feeds, drops a trailing carriage return and
 * keeps an unfinished tail for the next read.
 */
#include "dealer/console_input.h"

#include <cerrno>

#include <unistd.h>

TConsoleInput::TConsoleInput(int fd, TLineHandler onLine, TEndHandler onEnd, QObject* parent)
    : QObject(parent), fFd(fd), fNotifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)),
      fOnLine(std::move(onLine)), fOnEnd(std::move(onEnd))
{
    connect(fNotifier.get(), &QSocketNotifier::activated, this, &TConsoleInput::ReadAvailable);
}

void TConsoleInput::ReadAvailable()
{
    char buffer[4096];
    const ssize_t n = ::read(fFd, buffer, sizeof buffer);
    // An interrupted or would-block read is not an end of input; the notifier fires again later.
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        fNotifier->setEnabled(false);
        if (!fPending.isEmpty())
            fOnLine(QString::fromUtf8(std::exchange(fPending, {})));
        fOnEnd();
        return;
    }
    fPending.append(buffer, n);
    qsizetype lf;
    while ((lf = fPending.indexOf('\n')) >= 0) {
        QByteArray line = fPending.left(lf);
        fPending.remove(0, lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        fOnLine(QString::fromUtf8(line));
    }
}
