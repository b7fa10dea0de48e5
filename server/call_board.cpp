/*
 * Keeps live calls in a map keyed by id and the ids of ended calls in a set. Place numbers and
 * stores a call, Find looks one up, End moves its id from the map to the ended set, and CallsOf
 * lists the calls a session takes part in.
 */
#include "server/call_board.h"

#include <algorithm>

bool TCall::RingsAt(const TServerSession* session) const
{
    // A linear search, since each call holds its own short list of ringing sessions.
    return std::find(Ringing.begin(), Ringing.end(), session) != Ringing.end();
}

bool TCall::StopRingingAt(const TServerSession* session)
{
    // Only the first match is erased, so a session listed twice would still ring once.
    const auto it = std::find(Ringing.begin(), Ringing.end(), session);
    if (it == Ringing.end())
        return false;
    Ringing.erase(it);
    return true;
}

TCall& TCallBoard::Place(TServerSession* caller, const TTalkOpening& opening, std::vector<TServerSession*> ringing,
                         bool ringsAtCaller)
{
    // The counter is raised before indexing, so the first call gets id 1; operator[]
    // default-constructs the entry that the following lines fill.
    TCall& call = fCalls[++fLastID];
    call.ID = fLastID;
    call.Caller = caller;
    call.Opening = opening;
    call.Ringing = std::move(ringing);
    call.RingsAtCaller = ringsAtCaller;
    return call;
}

TCall* TCallBoard::Find(int id)
{
    const auto it = fCalls.find(id);
    // The pointer is to the map's own node, which stays put until End erases that id.
    return it == fCalls.end() ? nullptr : &it->second;
}

void TCallBoard::End(int id)
{
    // An id joins the ended set only when it was live, so ending an unknown or already-ended id
    // changes nothing.
    if (fCalls.erase(id) != 0)
        fEnded.insert(id);
}

std::vector<int> TCallBoard::CallsOf(const TServerSession* session) const
{
    std::vector<int> ids;
    // The map is ordered, so the ids come back in ascending order.
    for (const auto& [id, call] : fCalls) {
        if (call.IsParty(session) || call.RingsAt(session))
            ids.push_back(id);
    }
    return ids;
}
