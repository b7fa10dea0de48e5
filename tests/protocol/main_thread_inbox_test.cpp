// Work posted from a worker runs on the main thread in order, and a flood of it leaves the event
// loop room for its timers between slices.
#include "protocol/main_thread_inbox.h"
#include "protocol/recording_listener.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

TEST(MainThreadInbox, RunsAFloodInOrderAndLetsTimersIn)
{
    QObject context;
    TMainThreadInbox inbox(&context, 5);
    constexpr int kItems = 200;
    std::vector<int> ran;
    int ranWhenTimerFired = -1;
    const Qt::HANDLE mainThread = QThread::currentThreadId();
    bool offThread = false;

    std::thread worker([&] {
        for (int i = 0; i < kItems; ++i)
            inbox.Post([&, i] {
                offThread = offThread || QThread::currentThreadId() != mainThread;
                ran.push_back(i);
                QThread::usleep(1000); // a slow message
            });
    });
    worker.join();
    QTimer::singleShot(1, &context, [&] { ranWhenTimerFired = int(ran.size()); });

    ASSERT_TRUE(PumpUntil([&] { return int(ran.size()) == kItems; }, 10000));
    EXPECT_FALSE(offThread);
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(ran[i], i);
    EXPECT_GE(ranWhenTimerFired, 0);
    EXPECT_LT(ranWhenTimerFired, kItems) << "the timer waited for the whole flood";
}

TEST(MainThreadInbox, WorkOfAContextThatIsGoneIsDropped)
{
    int ran = 0;
    {
        QObject context;
        TMainThreadInbox inbox(&context);
        inbox.Post([&] { ++ran; });
    }
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(ran, 0);
}

// A handler's error goes to the application's handler; the messages behind it are not stuck.
TEST(MainThreadInbox, WorkBehindAFailedOneStillRuns)
{
    QObject context;
    TMainThreadInbox inbox(&context);
    bool ranAfter = false;
    inbox.Post([] { throw std::runtime_error("bad message"); });
    inbox.Post([&] { ranAfter = true; });
    bool thrown = false;
    try {
        PumpUntil([&] { return ranAfter; }, 1000);
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(PumpUntil([&] { return ranAfter; }, 1000));
}

// The last notification of a connection may free the connection and its inbox with it.
TEST(MainThreadInbox, WorkMayDestroyTheInboxItRunsFrom)
{
    struct TOwner : QObject {
        TMainThreadInbox Inbox{this};
    };
    auto* owner = new TOwner;
    bool ranSecond = false;
    owner->Inbox.Post([&] { delete owner; });
    owner->Inbox.Post([&] { ranSecond = true; });
    PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(ranSecond) << "dropped with its inbox";
}

// An item applied over several passes of the loop holds the rest: what arrives meanwhile, from
// the worker or already queued, runs after it and in order; the end of the worker (Flush) still
// delivers everything.
TEST(MainThreadInbox, HeldWorkWaitsInOrderUntilReleased)
{
    QObject context;
    TMainThreadInbox inbox(&context);
    std::vector<int> ran;
    inbox.Post([&] {
        ran.push_back(0);
        inbox.Hold();
    });
    inbox.Post([&] { ran.push_back(1); });
    ASSERT_TRUE(PumpUntil([&] { return !ran.empty(); }, 1000));
    std::thread([&] { inbox.Post([&] { ran.push_back(2); }); }).join();
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(ran, std::vector<int>{0}) << "held work ran";

    inbox.Release();
    ASSERT_TRUE(PumpUntil([&] { return ran.size() == 3; }, 1000));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));

    inbox.Hold();
    inbox.Post([&] { ran.push_back(3); });
    inbox.Flush();
    EXPECT_EQ(ran.back(), 3) << "a flush waits for no hold";
}
