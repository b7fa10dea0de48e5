/*
 * Sends queued paged replies in the order asked, building each page only while the connection's
 * backlog stays under kHighWater.
 */
#include "server/paged_replies.h"

void TPagedReplies::Add(TChatMsgType type, int32_t ref, int32_t since, TSource source)
{
    fQueue.push_back({type, ref, since, std::move(source)});
    Pump();
}

void TPagedReplies::Pump()
{
    // A send may report progress synchronously; the outer loop carries on.
    if (fPumping)
        return;
    fPumping = true;
    while (!fQueue.empty() && fBacklog() < kHighWater) {
        TReply& reply = fQueue.front();
        const TPage page = reply.Source(reply.Cursor);
        reply.Cursor = page.Address;
        // Copied before pop_front destroys the reply.
        const TChatMsgType type = reply.Type;
        const int32_t ref = reply.Ref;
        if (page.Last)
            fQueue.pop_front();
        fSend(type, page.Body, page.Address, ref);
    }
    fPumping = false;
}
