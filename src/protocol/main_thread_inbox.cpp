#include "protocol/main_thread_inbox.h"

#include <QElapsedTimer>
#include <QPointer>

void TMainThreadInbox::Post(std::function<void()> work)
{
    bool schedule = false;
    {
        std::lock_guard lock(fLock);
        fItems.push_back(std::move(work));
        schedule = !fDrainScheduled && !fHeld;
        fDrainScheduled = fDrainScheduled || schedule;
    }
    fPosted.notify_all();
    if (schedule)
        ScheduleDrain();
}

// A posted call runs in the event loop's next pass over posted events, after the timers that
// came due meanwhile.
void TMainThreadInbox::ScheduleDrain()
{
    QMetaObject::invokeMethod(fContext, [this] { Drain(); }, Qt::QueuedConnection);
}

void TMainThreadInbox::Flush() { Run(false); }

bool TMainThreadInbox::WaitForWork(int ms)
{
    std::unique_lock lock(fLock);
    return fPosted.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !fItems.empty(); });
}

void TMainThreadInbox::Hold()
{
    std::lock_guard lock(fLock);
    fHeld = true;
}

void TMainThreadInbox::Release()
{
    bool schedule = false;
    {
        std::lock_guard lock(fLock);
        fHeld = false;
        schedule = !fDrainScheduled && !fItems.empty();
        fDrainScheduled = fDrainScheduled || schedule;
    }
    if (schedule)
        ScheduleDrain();
}

void TMainThreadInbox::Drain() { Run(true); }

void TMainThreadInbox::Run(bool sliced)
{
    // Work may destroy the context, and this inbox with it (a client ending its connection from a
    // notification, a manager freed while its session ends): nothing here is touched after that.
    const QPointer<QObject> alive(fContext);
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(fLock);
            if (fItems.empty() || (sliced && fHeld)) {
                fDrainScheduled = false; // Release schedules the rest
                return;
            }
            if (sliced && slice.elapsed() >= fSliceMs) {
                ScheduleDrain(); // the rest after the loop has breathed
                return;
            }
            work = std::move(fItems.front());
            fItems.pop_front();
        }
        // Work that throws leaves to the application's handler of unhandled errors; the rest of
        // the inbox must still run after it.
        struct TResumeOnThrow {
            TMainThreadInbox* Inbox;
            const QPointer<QObject>& Alive;
            bool Done = false;
            ~TResumeOnThrow()
            {
                if (!Done && Alive)
                    Inbox->ScheduleDrain();
            }
        } resume{this, alive};
        work();
        resume.Done = true;
        if (!alive)
            return;
    }
}
