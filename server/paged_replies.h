#pragma once
// List replies too long for one message go out as several messages of the same command, each
// with the request's Ref and the sequence number the dealer holds once he has it; the last one
// carries the current number. Pages are built only when the connection has room for them, so a
// dealer fetching a hundred thousand trades neither stalls the server nor fills its memory, and a
// page never tells older news than a change pushed meanwhile.
//
// One connection's replies leave in the order asked: a talk list finishes before the trade list
// asked after it starts, so a dealer knows the talks his trades name.

#include "protocol/data.h"

#include <QByteArray>

#include <deque>
#include <functional>

class TPagedReplies {
public:
    struct TPage {
        QByteArray Body;
        int32_t Address = 0;
        bool Last = false;
    };
    // The page after the one whose Address was `cursor` (the request's number for the first).
    using TSource = std::function<TPage(int32_t cursor)>;
    using TSend = std::function<void(TChatMsgType type, const QByteArray& body, int32_t address, int32_t ref)>;
    using TBacklog = std::function<qint64()>;

    // Bytes waiting in the connection above which no page is built.
    static constexpr qint64 kHighWater = 1024 * 1024;
    // Records of `recordSize` bytes that fit one message uncompressed, envelope included: the
    // dealer's reader refuses longer messages.
    static int RecordsPerPage(int recordSize) { return (kMaxMsgLen - kListHeaderSize) / recordSize; }

    TPagedReplies(TSend send, TBacklog backlog) : fSend(std::move(send)), fBacklog(std::move(backlog)) {}

    void Add(TChatMsgType type, int32_t ref, int32_t since, TSource source);
    // Sends pages while the connection has room; call again once it has drained.
    void Pump();
    void Clear() { fQueue.clear(); }

private:
    struct TReply {
        TChatMsgType Type;
        int32_t Ref;
        int32_t Cursor;
        TSource Source;
    };

    TSend fSend;
    TBacklog fBacklog;
    std::deque<TReply> fQueue;
    bool fPumping = false;
};
