/*
 * Runs a thread that queues fProc onto the target's thread each interval until Terminate wakes its
 * wait. The destructor stops the thread and joins it.
 */
#include "core/timer_thread.h"

#include <QMetaObject>

TTimerThread::TTimerThread(int aInterval, std::function<void()> aProc, const QString& aName, QObject* aTarget)
    : fInterval(aInterval), fProc(std::move(aProc)), fTarget(aTarget)
{
    setObjectName(aName);
    start();
}

TTimerThread::~TTimerThread()
{
    Terminate();
    wait();
}

void TTimerThread::Terminate()
{
    QMutexLocker lock(&fLock);
    fTerminated = true;
    fEvent.wakeAll();
}

bool TTimerThread::Terminated() const
{
    QMutexLocker lock(&fLock);
    return fTerminated;
}

void TTimerThread::run()
{
    // A call still queued when the target is destroyed is dropped with the target's events.
    QMutexLocker lock(&fLock);
    while (!fTerminated) {
        lock.unlock();
        // Queued rather than direct: the call runs on the target's thread, and this thread never
        // waits for it.
        QMetaObject::invokeMethod(fTarget, fProc, Qt::QueuedConnection);
        lock.relock();
        // Re-checked after relocking, so a Terminate during the post skips the wait.
        if (fTerminated)
            break;
        fEvent.wait(&fLock, fInterval);
    }
}
