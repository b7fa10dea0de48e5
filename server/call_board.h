#pragma once
// The calls of this run while they ring and while their talks run: who placed each, at which
// dealers' connections it rings, who answered and which talk it became. Plain bookkeeping; the
// command handlers decide and send. An ended call leaves only its id behind, so a late request
// for it is told that it ended rather than that it never existed.

#include "server/talk_registry.h"

#include <map>
#include <set>
#include <vector>

class TServerSession;

struct TCall {
    int ID = 0;
    TServerSession* Caller = nullptr;
    TTalkOpening Opening; // the callee is filled in when somebody answers or refuses
    // The dealers it rings at; never the caller, who may not answer his own call.
    std::vector<TServerSession*> Ringing;
    // A call to one's own firm rings at the caller's connection too: his client expects the ring
    // of his own call and drops it silently when the ring stops.
    bool RingsAtCaller = false;
    TServerSession* Callee = nullptr; // the dealer who answered
    int TalkNo = 0;                   // set when answered

    bool IsTalking() const { return Callee != nullptr; }
    bool RingsAt(const TServerSession* session) const;
    bool IsParty(const TServerSession* session) const { return session == Caller || (Callee && session == Callee); }
    // The other side of a running talk.
    TServerSession* OtherParty(const TServerSession* session) const { return session == Caller ? Callee : Caller; }
    bool ByCaller(const TServerSession* session) const { return session == Caller; }
    // Stops ringing at one dealer; true when it rang there.
    bool StopRingingAt(const TServerSession* session);
};

class TCallBoard {
public:
    // Ids start at 1 and are never given twice in a run.
    TCall& Place(TServerSession* caller, const TTalkOpening& opening, std::vector<TServerSession*> ringing,
                 bool ringsAtCaller);
    // Null for a call that ended or never existed.
    TCall* Find(int id);
    bool HasEnded(int id) const { return fEnded.count(id) != 0; }
    // Forgets the call; the reference is invalid afterwards.
    void End(int id);

    // The calls a connection places, rings at or talks in, by id.
    std::vector<int> CallsOf(const TServerSession* session) const;
    int Count() const { return int(fCalls.size()); }

private:
    std::map<int, TCall> fCalls;
    std::set<int> fEnded;
    int fLastID = 0;
};
