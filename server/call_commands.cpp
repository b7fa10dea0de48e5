// The call commands: cmCall rings the logged-on dealers of a firm, cmAnswer connects the first
// who answers, cmRefuseCall turns a ring down, cmHangup withdraws a ringing call or ends a talk.
// Also what happens to a dealer's calls and talks when his connection ends.
//
// The order of the messages matters to the clients: a dealer learns a talk number from his own
// reply (or pickup, or refusal) before the talk list names it, and a caller's own ring of a call
// to his firm stops before the pickup or refusal, which his client looks up by the same call id.

#include "server/call_commands.h"

#include "server/call_routing.h"
#include "server/command_table.h"
#include "server/dealing_server.h"
#include "server/server_session.h"

#include <functional>

namespace {

const QString kDefaultRefusal = QStringLiteral("Call refused");
const QString kDealerLeft = QStringLiteral("Dealer disconnected");

QString UserValue(const TServerSession& session)
{
    return QuotedEventValue(session.Logon().User->ID);
}

// The dealers a call rings at: the logged-on dealers of the firm (or the one named), except the
// caller himself on any of his connections.
std::vector<TServerSession*> RingTargets(const TDealingServer& server, const TServerSession& caller,
                                         const TFirmConfig& firm, const TUserConfig* named)
{
    std::vector<TServerSession*> targets;
    for (TServerSession* session : server.FirmSessions(firm.ID)) {
        const TUserConfig* user = session->Logon().User;
        if (user != caller.Logon().User && (!named || user == named))
            targets.push_back(session);
    }
    return targets;
}

void HandleCall(TServerSession& session, const TKoviChatFrame& request)
{
    const std::optional<TCMCall> call = DecodeBody<TCMCall>(request.Content);
    if (!call) {
        FailCallCommand(session, request, QStringLiteral("Malformed call request (%1 bytes, %2 expected)")
                                              .arg(request.Length()).arg(TCMCall::kSize));
        return;
    }
    TDealingServer& server = session.Server();
    const TFirmConfig* firm = server.Config().FindFirm(call->FirmID);
    if (!firm) {
        FailCallCommand(session, request, QStringLiteral("Unknown firm %1").arg(call->FirmID));
        return;
    }
    const TUserConfig* named = nullptr;
    if (!call->UserID.isEmpty()) {
        named = server.Config().FindUser(call->UserID);
        if (!named || IdKey(named->FirmID) != IdKey(firm->ID)) {
            FailCallCommand(session, request, QStringLiteral("%1 is not a dealer of %2").arg(call->UserID, firm->ID));
            return;
        }
        if (named == session.Logon().User) {
            FailCallCommand(session, request, QStringLiteral("You cannot call yourself"));
            return;
        }
    }
    std::vector<TServerSession*> targets = RingTargets(server, session, *firm, named);
    if (targets.empty()) {
        FailCallCommand(session, request, named ? QStringLiteral("%1 is not logged on").arg(named->ID)
                                                : QStringLiteral("No dealer of %1 is logged on").arg(firm->ID));
        return;
    }

    TTalkOpening opening;
    opening.Caller = PartyOf(session);
    opening.Callee.Firm = firm;
    opening.Subject = call->Subject;
    opening.Flags = call->Flags;
    opening.Placed = ServerNow();
    const bool ownFirm = firm == session.Logon().Firm;
    const TCall& placed = server.Calls().Place(&session, opening, targets, ownFirm);

    session.Reply(request, {}, cfOk, placed.ID);
    session.LogEvent(QStringLiteral("call"), QStringLiteral("call=%1 user=%2 firm=%3 subject=%4 flags=%5 ringing=%6")
                                                 .arg(placed.ID)
                                                 .arg(UserValue(session), QuotedEventValue(firm->ID),
                                                      QuotedEventValue(call->Subject))
                                                 .arg(int(call->Flags))
                                                 .arg(targets.size()));
    const QByteArray ring = TCMRingStart{PartyUserBlock(opening.Caller), PartyFirm(opening.Caller), call->Subject,
                                         call->Flags}.Encode();
    for (TServerSession* target : targets) {
        target->SendAsync(cmAsyncRingStart, ring, placed.ID);
        target->LogEvent(QStringLiteral("ring"), QStringLiteral("call=%1 user=%2").arg(placed.ID).arg(UserValue(*target)));
    }
    if (ownFirm)
        session.SendAsync(cmAsyncRingStart, ring, placed.ID);
}

// Sends cmAsyncRingStop wherever the call still rings, the caller's own ring included.
void StopRinging(TCall& call)
{
    for (TServerSession* target : call.Ringing)
        target->SendAsync(cmAsyncRingStop, {}, call.ID);
    call.Ringing.clear();
    if (call.RingsAtCaller)
        call.Caller->SendAsync(cmAsyncRingStop, {}, call.ID);
}

// The call as the request names it, still ringing and ringing at this dealer; null when not, after
// refusing the request.
TCall* RingingCallFor(TServerSession& session, const TKoviChatFrame& request, const QString& verb)
{
    TCallBoard& calls = session.Server().Calls();
    const int id = request.Header.Address;
    TCall* call = calls.Find(id);
    QString error;
    if (!call)
        error = NoCallText(calls, id);
    else if (call->IsTalking())
        error = QStringLiteral("Call #%1 has already been answered").arg(id);
    else if (call->Caller == &session)
        error = QStringLiteral("You cannot %1 your own call").arg(verb);
    else if (!call->RingsAt(&session))
        error = QStringLiteral("Call #%1 does not ring here").arg(id);
    if (!error.isEmpty()) {
        FailCallCommand(session, request, error);
        return nullptr;
    }
    return call;
}

void HandleAnswer(TServerSession& session, const TKoviChatFrame& request)
{
    TCall* call = RingingCallFor(session, request, QStringLiteral("answer"));
    if (!call)
        return;
    TDealingServer& server = session.Server();
    TTalkOpening opening = call->Opening;
    opening.Callee = PartyOf(session);
    try {
        call->TalkNo = server.Talks().Open(opening);
    } catch (const EDealingStoreError& e) {
        // The call rings on: another dealer may answer once the server can store talks again.
        session.ReplyError(request, QStringLiteral("The call was not answered: the server cannot store the talk"));
        session.LogEvent(QStringLiteral("call-command-failed"), QStringLiteral("command=cmAnswer address=%1 reason=%2")
                                                                    .arg(call->ID)
                                                                    .arg(QuotedEventValue(e.Message())));
        return;
    }
    call->StopRingingAt(&session);
    call->Callee = &session;
    call->Opening = opening;

    session.Reply(request, TCMAnswerReply{call->TalkNo}.Encode(), cfOk, call->ID);
    StopRinging(*call);
    call->Caller->SendAsync(cmAsyncPickup,
                            TCMPickup{call->TalkNo, PartyUserBlock(call->Opening.Callee), PartyFirm(call->Opening.Callee)}.Encode(),
                            call->ID);
    session.LogEvent(QStringLiteral("answer"),
                     QStringLiteral("call=%1 user=%2 talk=%3").arg(call->ID).arg(UserValue(session)).arg(call->TalkNo));
    PushTalkChange(server, call->TalkNo);
}

// Ends a call nobody is left to answer as refused by `refuser`: records the refused talk and tells
// the caller. `reply` answers the refusing dealer first, when he asked.
void EndRefused(TDealingServer& server, TCall& call, const TServerSession& refuser, const QString& why,
                const std::function<void(int talkNo)>& reply)
{
    call.Opening.Callee = PartyOf(refuser);
    const int talkNo = server.Talks().AddRefused(call.Opening, ServerNow());
    if (reply)
        reply(talkNo);
    StopRinging(call);
    call.Caller->SendAsync(cmAsyncCallRefused, TCMCallRefused{talkNo, why}.Encode(), call.ID);
    server.LogEvent(QStringLiteral("call-refused call=%1 talk=%2 why=%3").arg(call.ID).arg(talkNo).arg(QuotedEventValue(why)));
    server.Calls().End(call.ID);
    PushTalkChange(server, talkNo);
}

void HandleRefuseCall(TServerSession& session, const TKoviChatFrame& request)
{
    const std::optional<TCMRefuseCall> refusal = DecodeBody<TCMRefuseCall>(request.Content);
    if (!refusal) {
        FailCallCommand(session, request, QStringLiteral("Malformed refusal (%1 bytes, %2 expected)")
                                              .arg(request.Length()).arg(TCMRefuseCall::kSize));
        return;
    }
    TCall* call = RingingCallFor(session, request, QStringLiteral("refuse"));
    if (!call)
        return;
    call->StopRingingAt(&session);
    session.LogEvent(QStringLiteral("refuse"), QStringLiteral("call=%1 user=%2 ringing=%3")
                                                   .arg(call->ID).arg(UserValue(session)).arg(call->Ringing.size()));
    if (!call->Ringing.empty()) {
        // Colleagues may still answer: there is no talk yet, hence no number.
        session.Reply(request, TCMRefuseCallReply{0}.Encode(), cfOk, call->ID);
        return;
    }
    const int id = call->ID;
    EndRefused(session.Server(), *call, session, refusal->Reason.isEmpty() ? kDefaultRefusal : refusal->Reason,
               [&](int talkNo) { session.Reply(request, TCMRefuseCallReply{talkNo}.Encode(), cfOk, id); });
}

// Ends a running talk: `leaver` hung up or lost his connection; the other side is told.
void EndTalk(TDealingServer& server, TCall& call, TServerSession& leaver, bool connectionLost)
{
    const qint64 now = ServerNow();
    TServerSession* other = call.OtherParty(&leaver);
    if (connectionLost) {
        server.Talks().StoreLostConnection(call.TalkNo, now, call.ByCaller(&leaver));
        other->SendAsync(cmAsyncMessage, TCMAsyncMessage{DecodeUnixDateTime(now), 'l', {}}.Encode(), call.ID);
    }
    other->SendAsync(cmAsyncHangup, {}, call.ID);
    server.Talks().End(call.TalkNo, now);
    server.LogEvent(QStringLiteral("talk-end call=%1 talk=%2 reason=%3 user=%4")
                        .arg(call.ID)
                        .arg(call.TalkNo)
                        .arg(connectionLost ? QStringLiteral("disconnected") : QStringLiteral("hangup"), UserValue(leaver)));
    const int talkNo = call.TalkNo;
    server.Calls().End(call.ID);
    PushTalkChange(server, talkNo);
}

// The caller gave up on a ringing call, or left.
void Withdraw(TDealingServer& server, TCall& call, const QString& reason)
{
    const size_t ringing = call.Ringing.size();
    StopRinging(call);
    server.LogEvent(QStringLiteral("call-withdrawn call=%1 reason=%2 stopped=%3").arg(call.ID).arg(reason).arg(ringing));
    server.Calls().End(call.ID);
}

void HandleHangup(TServerSession& session, const TKoviChatFrame& request)
{
    TDealingServer& server = session.Server();
    const int id = request.Header.Address;
    TCall* call = server.Calls().Find(id);
    if (!call) {
        FailCallCommand(session, request, NoCallText(server.Calls(), id));
        return;
    }
    if (!call->IsParty(&session)) {
        FailCallCommand(session, request, call->RingsAt(&session)
                                              ? QStringLiteral("Call #%1 rings here: refuse it rather than hang up").arg(id)
                                              : QStringLiteral("You are not a party of call #%1").arg(id));
        return;
    }
    session.Reply(request, {}, cfOk, id);
    session.LogEvent(QStringLiteral("hangup"), QStringLiteral("call=%1 user=%2").arg(id).arg(UserValue(session)));
    if (call->IsTalking())
        EndTalk(server, *call, session, false);
    else
        Withdraw(server, *call, QStringLiteral("hangup"));
}

} // namespace

void EndCallsOf(TServerSession& session)
{
    TDealingServer& server = session.Server();
    for (const int id : server.Calls().CallsOf(&session)) {
        TCall* call = server.Calls().Find(id);
        if (!call)
            continue;
        if (call->IsTalking()) {
            EndTalk(server, *call, session, true);
        } else if (call->Caller == &session) {
            // His own ring went with his connection.
            call->RingsAtCaller = false;
            Withdraw(server, *call, QStringLiteral("disconnected"));
        } else {
            call->StopRingingAt(&session);
            if (call->Ringing.empty())
                EndRefused(server, *call, session, kDealerLeft, {});
        }
    }
}

void AddCallCommands(TCommandTable& table)
{
    table.Add(cmCall, TCommandAccess::LoggedOnOnly, HandleCall);
    table.Add(cmAnswer, TCommandAccess::LoggedOnOnly, HandleAnswer);
    table.Add(cmRefuseCall, TCommandAccess::LoggedOnOnly, HandleRefuseCall);
    table.Add(cmHangup, TCommandAccess::LoggedOnOnly, HandleHangup);
}
