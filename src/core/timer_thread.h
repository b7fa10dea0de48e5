#pragma once
// A thread that only sleeps and, every interval, queues a procedure to the main thread without
// waiting for it; so it never touches the manager's data and stopping it never blocks.

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>

class TTimerThread : public QThread {
public:
    // Starts at once; `aProc` runs on the thread `aTarget` lives on.
    TTimerThread(int aInterval, std::function<void()> aProc, const QString& aName, QObject* aTarget);
    ~TTimerThread() override;

    // Ends the wait at once; the thread ends after it.
    void Terminate();
    bool Terminated() const;

protected:
    void run() override;

private:
    int fInterval;
    std::function<void()> fProc;
    QObject* fTarget;
    mutable QMutex fLock;
    QWaitCondition fEvent;
    bool fTerminated = false;
};
