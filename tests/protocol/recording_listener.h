/*
 * Collects every state change and frame a transport reports, in arrival order, and records whether
 * any of those calls came on a thread other than the application's own. Tests read the log through
 * Reached, StateSequence, FinalReason and Count. PumpUntil runs the Qt event loop in slices of up
 * to 20 ms, with a 1 ms sleep between them, so queued notifications are delivered while a test
 * waits for its condition or the limit.
 */
#pragma once
// Records what a transport reports on the main thread, and pumps the event loop until a
// condition holds.

#include "protocol/transport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <vector>

struct TRecordingListener : TKoviChatTransport::IListener {
    struct TStateEvent {
        TChatMarketState State;
        QString Reason; // empty when none
        bool HasReason;
    };
    std::vector<TStateEvent> States;
    std::vector<std::unique_ptr<TKoviChatFrame>> Frames;
    bool OnMainThread = true;

    void StateChanged(TKoviChatTransport*, TChatMarketState state,
                      std::unique_ptr<EKoviChatTransportError> reason) override
    {
        // The flag is sticky: one notification that arrives off the application's thread leaves it
        // false for the rest of the test.
        OnMainThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
        // HasReason tells a state with no error apart from one whose error message happens to be
        // empty.
        States.push_back({state, reason ? reason->Message() : QString(), bool(reason)});
    }
    void DataReceived(TKoviChatTransport*, std::unique_ptr<TKoviChatFrame> frame) override
    {
        OnMainThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
        Frames.push_back(std::move(frame));
    }

    bool Reached(TChatMarketState state) const
    {
        for (const auto& s : States)
            if (s.State == state)
                return true;
        return false;
    }
    std::vector<TChatMarketState> StateSequence() const
    {
        std::vector<TChatMarketState> seq;
        for (const auto& s : States)
            seq.push_back(s.State);
        return seq;
    }
    // Only the last state's reason is returned, so an earlier error followed by a state without
    // one reads as empty.
    QString FinalReason() const { return States.empty() ? QString() : States.back().Reason; }
    int Count(TChatMsgType type) const
    {
        int n = 0;
        for (const auto& f : Frames)
            n += f->MsgType() == type;
        return n;
    }
};

// Runs the event loop until `done()` or the time limit; returns done().
template <class Pred>
bool PumpUntil(Pred done, int limitMs = 10000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return done();
}
