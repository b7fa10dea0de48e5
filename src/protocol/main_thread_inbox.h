#pragma once
// Hands work from a worker thread to the main thread in order, and runs it there in slices: a
// flood of messages (thousands of bodies after a logon) never holds the event loop longer than
// one slice, so timers and windows get their turn in between.

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class TMainThreadInbox {
public:
    // Work runs in the thread of `context` and is dropped with it.
    explicit TMainThreadInbox(QObject* context, int sliceMs = 8) : fContext(context), fSliceMs(sliceMs) {}
    TMainThreadInbox(const TMainThreadInbox&) = delete;
    TMainThreadInbox& operator=(const TMainThreadInbox&) = delete;

    // Any thread; never waits for the main thread.
    void Post(std::function<void()> work);
    // Main thread: runs everything posted so far at once (the last notifications of a worker that
    // has ended, before its owner goes on).
    void Flush();
    // Main thread: waits at most `ms` for work to be posted; true when some waits. With Flush it
    // lets the owner wait for a worker while running only the worker's own notifications.
    bool WaitForWork(int ms);
    // Main thread, usually from inside a work item: the event loop runs nothing more from here
    // until Release, while work still queues behind in order. Whoever applies one item over
    // several passes of the loop holds the rest back meanwhile. Flush runs everything regardless:
    // it is the end of the worker.
    void Hold();
    void Release();

private:
    void Drain();
    // Runs the work in order; sliced, it stops after a slice and schedules the rest.
    void Run(bool sliced);
    void ScheduleDrain();

    QObject* fContext;
    int fSliceMs;
    std::mutex fLock; // guards fItems and fDrainScheduled
    std::condition_variable fPosted;
    std::deque<std::function<void()>> fItems;
    bool fDrainScheduled = false;
    bool fHeld = false; // written on the main thread, read under fLock by Post
};
