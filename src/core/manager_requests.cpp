// The manager's requests: placing, answering, refusing and ending calls, and the talk look-ups.
#include "core/manager.h"

#include "diag/logging.h"
#include "i18n/localize.h"
#include "protocol/client.h"
#include "protocol/data_bodies_talks.h"
#include "protocol/data_bodies_trades.h"
#include "ticket/ticket.h"

#include <algorithm>

// A ringing incoming call is left out of the count. With CountIncoming false, every such call is
// skipped. With CountIncoming true, only those whose counterparty user is this user are skipped.
// Example: one talk in progress and two ringing incoming calls, one of them from this user, give 1
// when false and 2 when true.
int TKoviChatManager::GetActiveTalksCnt(bool CountIncoming) const
{
    int count = 0;
    for (const auto& talk : fActiveTalksList) {
        if (talk->State() == tsCall && talk->CallDirection() == dIncoming
            && (!CountIncoming || talk->CpUserID() == talk->ThisUserID()))
            continue;
        ++count;
    }
    return count;
}

// Walks from the newest talk back. Short-circuit evaluation means aIndex is decremented only for
// ringing incoming calls, so index 0 is the latest such call. Example: for [A ringing-in, B
// talking, C ringing-in], 0 gives C, 1 gives A and 2 gives null.
TKoviChatTalk* TKoviChatManager::FindIncomingCall(int aIndex) const
{
    if (aIndex < 0)
        return nullptr;
    for (auto it = fActiveTalksList.rbegin(); it != fActiveTalksList.rend(); ++it)
        if ((*it)->State() == tsCall && (*it)->CallDirection() == dIncoming && aIndex-- == 0)
            return it->get();
    return nullptr;
}

// Searches newest first, so if two talks share a key the last one added wins. tkCallID and
// tkIntNum pick their own field, and any other key compares TalkID. Talks with no call ID all hold
// -1, so a search for -1 by call ID finds the newest of them.
TKoviChatTalk* TKoviChatManager::FindTalk(int32_t aValue, TTalkKey aKey) const
{
    for (auto it = fActiveTalksList.rbegin(); it != fActiveTalksList.rend(); ++it) {
        const TKoviChatTalk& talk = **it;
        const int32_t key = aKey == tkCallID ? talk.CallID() : aKey == tkIntNum ? talk.IntNum() : talk.TalkID();
        if (key == aValue)
            return it->get();
    }
    return nullptr;
}

// Compares addresses only and never dereferences aTalk. This tells whether a pointer still belongs
// to a talk owned by either list.
TKoviChatTalk* TKoviChatManager::HeldTalk(const TKoviChatTalk* aTalk) const
{
    if (!aTalk)
        return nullptr;
    for (const auto* list : {&fActiveTalksList, &fFinishedTalksList})
        for (const auto& talk : *list)
            if (talk.get() == aTalk)
                return talk.get();
    return nullptr;
}

// The index maps a talk ID to the finished talks with that ID, in list order, and is rebuilt
// lazily when marked stale. The returned pointer points into the index, so a rebuild or
// ClearFinishedTalks invalidates it.
const std::vector<TKoviChatTalk*>* TKoviChatManager::FinishedTalksNumbered(int32_t aTalkID) const
{
    if (fFinishedIndexStale) {
        fFinishedByID.clear();
        for (const auto& talk : fFinishedTalksList)
            fFinishedByID[talk->TalkID()].push_back(talk.get());
        fFinishedIndexStale = false;
    }
    const auto it = fFinishedByID.find(aTalkID);
    return it == fFinishedByID.end() ? nullptr : &it->second;
}

TKoviChatTalk* TKoviChatManager::FindFinishedTalk(int32_t aTalkID) const
{
    const std::vector<TKoviChatTalk*>* talks = FinishedTalksNumbered(aTalkID);
    // Index entries are only created by push_back, so a returned vector is never empty. front() is
    // the earliest finished talk with that ID.
    return talks ? talks->front() : nullptr;
}

void TKoviChatManager::AddFinishedTalk(std::unique_ptr<TKoviChatTalk> aTalk)
{
    // This flag lets SetTalkID tell the manager when a talk in this list is renumbered.
    aTalk->SetInFinishedList(true);
    // A stale index is rebuilt from the list on the next lookup, so it is only kept in step while
    // it is fresh.
    if (!fFinishedIndexStale)
        fFinishedByID[aTalk->TalkID()].push_back(aTalk.get());
    fFinishedTalksList.push_back(std::move(aTalk));
}

void TKoviChatManager::ClearFinishedTalks()
{
    fFinishedTalksList.clear();
    fFinishedByID.clear();
    // An empty index is correct for an empty list, so it is not marked stale.
    fFinishedIndexStale = false;
}

TKoviChatTalk* TKoviChatManager::TalkOrRaise(int32_t aValue, TTalkKey aKey) const
{
    if (TKoviChatTalk* talk = FindTalk(aValue, aKey))
        return talk;
    // The message names the ref for tkIntNum and the call id for any other key.
    throw EKoviChatManagerError(aKey == tkIntNum ? QStringLiteral("Talk with ref %1 not found").arg(aValue)
                                                 : QStringLiteral("Talk with call id %1 not found").arg(aValue));
}

// Hands ownership to the caller and removes the entry. Returns null when the talk is not active.
std::unique_ptr<TKoviChatTalk> TKoviChatManager::TakeActiveTalk(TKoviChatTalk* aTalk)
{
    auto it = std::find_if(fActiveTalksList.begin(), fActiveTalksList.end(),
                           [aTalk](const std::unique_ptr<TKoviChatTalk>& t) { return t.get() == aTalk; });
    if (it == fActiveTalksList.end())
        return nullptr;
    auto talk = std::move(*it);
    fActiveTalksList.erase(it);
    return talk;
}

bool TKoviChatManager::MakeCall(std::unique_ptr<TKoviChatTalk> aTalk, TChatCallFlags aFlags)
{
    TKoviChatTalk* talk = aTalk.get();
    // The list takes ownership first, so OnOutgoingCall and a failing EndTalk below both find the
    // talk active.
    fActiveTalksList.push_back(std::move(aTalk));
    TCMCall body;
    body.FirmID = talk->CpFirm() ? talk->CpFirm()->FirmID() : QString();
    body.Subject = talk->Subject();
    body.Flags = aFlags;
    // -1 means no call ID. EndTalk records only non-negative IDs as ended.
    talk->SetCallID(-1);
    talk->SetCallDirection(dOutgoing);
    talk->SetState(tsCall);
    talk->SetFlags(aFlags);
    if (OnOutgoingCall)
        OnOutgoingCall(this, talk);
    bool written = false;
    try {
        written = WriteCallRequest(body, talk->IntNum());
    } catch (const EKoviError& e) {
        fLastErrMsg = e.Message();
    }
    // A failed or throwing write ends the talk at once. It is still in tsCall and outgoing, so
    // EndTalk files it as tsIsCancelled, and fLastErrMsg explains why.
    if (!written)
        EndTalk(talk);
    return written;
}

bool TKoviChatManager::WriteCallRequest(const TCMCall& aRequest, int32_t userRef)
{
    // An installed writer replaces the client write entirely, and the connection state is then not
    // checked.
    if (fCallRequestWriter) {
        if (fCallRequestWriter(aRequest, userRef))
            return true;
    } else if (State() == msConnected && fChatClient->Write(cmCall, aRequest.Encode(), 0, userRef, -1)) {
        // Outside a logged-on session nothing is written: a request queued while connecting would
        // leave after the logon, for a talk that has ended here.
        return true;
    }
    // Both paths that fail end here with the same localized message.
    fLastErrMsg = GetConst(QStringLiteral("CallNotConnected"));
    return false;
}

void TKoviChatManager::AcceptTalk(TKoviChatTalk* aTalk)
{
    // Anything but a ringing incoming call is ignored.
    if (!aTalk || aTalk->CallDirection() != dIncoming || aTalk->State() != tsCall)
        return;
    fChatClient->Write(cmAnswer, {}, aTalk->CallID(), aTalk->IntNum(), -1);
    // The talk moves to tsTalk after the answer is written.
    aTalk->SetState(tsTalk);
    aTalk->SetProposeTrade(true);
    if (OnAcceptCall)
        OnAcceptCall(this, aTalk);
}

void TKoviChatManager::StopTalk(TKoviChatTalk* aTalk, bool RefuseIncoming)
{
    // Nothing is sent while not connected.
    if (!aTalk || State() != msConnected)
        return;
    switch (aTalk->State()) {
    case tsCall:
        if (aTalk->CallDirection() == dIncoming) {
            // Without RefuseIncoming a ringing incoming call is left ringing.
            if (!RefuseIncoming)
                return;
            // tsIsInterrupted keeps the talk in the active list. When EndTalk runs later it turns
            // this state into tsIsRejected or tsIsCancelled.
            aTalk->SetState(tsIsInterrupted);
            fChatClient->Write(cmRefuseCall, TCMRefuseCall{}.Encode(), aTalk->CallID(), aTalk->IntNum(), -1);
        } else {
            aTalk->SetState(tsIsInterrupted);
            fChatClient->Write(cmHangup, {}, aTalk->CallID(), aTalk->IntNum(), -1);
        }
        if (OnCallEnd)
            OnCallEnd(this, aTalk);
        break;
    case tsTalk:
        // With a negative call ID there is no call to send the finish on, so the talk is ended
        // locally.
        if (aTalk->CallID() < 0) {
            EndUnreachableTalk(aTalk);
            break;
        }
        // 'f' is an acknowledged command, but WriteCommand lets it through even while another
        // command awaits confirmation, so finishing is never blocked.
        aTalk->WriteCommand('f', QString());
        // Records the finish as pending, so HasSendTimedOut can report it if no confirmation
        // clears it.
        aTalk->AddSendInfo(titOutFinMark);
        break;
    default:
        break;
    }
}

void TKoviChatManager::Interrupt(TKoviChatTalk* aTalk)
{
    // 'i' is acknowledged, so WriteCommand throws if another acknowledged command is still
    // unconfirmed.
    if (aTalk && aTalk->CanInterrupt())
        aTalk->WriteCommand('i', QString());
}

void TKoviChatManager::EndUnreachableTalk(TKoviChatTalk* aTalk)
{
    // aTalk must not be null. The finish mark is announced while the talk is still active.
    aTalk->AddTalkItem(QString(), titOutFinMark, Now());
    if (OnNewTalkItem)
        OnNewTalkItem(this, aTalk);
    EndTalk(aTalk);
}

void TKoviChatManager::EndTalk(TKoviChatTalk* aTalk)
{
    const bool active = std::any_of(fActiveTalksList.begin(), fActiveTalksList.end(),
                                    [aTalk](const std::unique_ptr<TKoviChatTalk>& t) { return t.get() == aTalk; });
    // Ending twice is harmless.
    if (!active)
        return; // already ended: a late reply or a repeated hang-up
    // A comment that cannot be written must not keep the talk running: the dealer learns why,
    // the text stays in the talk's ticket, and the talk ends all the same.
    try {
        aTalk->SavePrivateComm();
    } catch (const EKoviError& e) {
        LogException(e);
        fLastErrMsg = e.Message();
        if (OnError)
            OnError(this);
    }
    // Checked again because the save and the OnError handler run before this point.
    std::unique_ptr<TKoviChatTalk> owned = TakeActiveTalk(aTalk);
    if (!owned)
        return;
    // The finished list now owns the talk, so aTalk stays valid for the steps below.
    AddFinishedTalk(std::move(owned));
    const TTalkState state = aTalk->State();
    // Example: an outgoing call hung up through StopTalk is tsIsInterrupted and becomes
    // tsIsCancelled. A talk that reached tsTalk becomes tsIsFinished.
    if (state == tsCall || state == tsIsInterrupted)
        aTalk->SetState(aTalk->CallDirection() == dIncoming ? tsIsRejected : tsIsCancelled);
    else
        aTalk->SetState(tsIsFinished);
    if (aTalk->CallID() >= 0)
        fEndedCallIDs.insert(aTalk->CallID());
    // Resetting the ID stops FindTalk by call ID from matching the ended talk.
    aTalk->SetCallID(-1);
    aTalk->SetNewEventFlag(true);
    if (OnCallEnd)
        OnCallEnd(this, aTalk);
}

namespace {

TKoviChatClient::TReplyAction TradeReply(TKoviChatManager::TTradeAction Action)
{
    // With no Action the reply is dropped.
    return [Action = std::move(Action)](const TKoviChatFrame& frame) {
        if (!Action)
            return;
        if (frame.Success()) {
            Action(&frame, nullptr);
            return;
        }
        // The error is local to this call, so the pointer given to Action is valid only while
        // Action runs.
        const EKoviChatManagerError error(
            QStringLiteral("%1 [%2]").arg(frame.ToString(), CommandName(frame.MsgType())));
        Action(nullptr, &error);
    };
}

} // namespace

TCMCaptureTrade TKoviChatManager::CaptureTradeBody(const TKoviChatTicket* aTicket, int32_t aTradeNo,
                                                   const QDateTime& aTradeDate,
                                                   const TKoviChatCounterparty& aCounterparty,
                                                   TKoviTradeStatus aStatus, int32_t aTalkID)
{
    TCMCaptureTrade body;
    body.TradeNo = aTradeNo;
    body.TradeDate = aTradeDate;
    // The firm is sent by ID when one is known, and otherwise by code and name. The user is
    // handled the same way below.
    if (!aCounterparty.FirmID.isEmpty()) {
        body.CpFirmID = aCounterparty.FirmID;
    } else {
        body.CpFirmCode = aCounterparty.FirmCode;
        body.CpFirmName = aCounterparty.FirmName;
    }
    if (!aCounterparty.UserID.isEmpty()) {
        body.CpUserID = aCounterparty.UserID;
    } else {
        body.CpUserName = aCounterparty.UserName;
        body.CpUserEmail = aCounterparty.UserEmail;
    }
    // Only these three statuses are sent. Any other status leaves Status at its default.
    if (aStatus == trExtracted || aStatus == trConfirmed || aStatus == trCancelled)
        body.Status = TradeStatusLetter(aStatus);
    // Without a ticket, neither the deal type nor the ticket is sent.
    if (aTicket) {
        body.DealType = DealTypeCodes[size_t(aTicket->DealType())].toString();
        body.Ticket = aTicket->AsJson();
    }
    body.TalkNo = aTalkID;
    return body;
}

void TKoviChatManager::SendTrade(const TKoviChatTicket* aTicket, int32_t aTradeNo, const QDateTime& aTradeDate,
                                 const TKoviChatCounterparty& aCounterparty, TKoviTradeStatus aStatus,
                                 int32_t aTalkID, TTradeAction Action)
{
    // The reply reaches Action through TradeReply: a frame on success, an error otherwise.
    fChatClient->Execute(cmCaptureTrade,
                         CaptureTradeBody(aTicket, aTradeNo, aTradeDate, aCounterparty, aStatus, aTalkID).Encode(), 0,
                         TradeReply(std::move(Action)));
}

void TKoviChatManager::CancelTrade(int32_t aTradeNo, TTradeAction Action)
{
    fChatClient->Execute(cmCancelTrade, TCMCancelTrade{aTradeNo}.Encode(), 0, TradeReply(std::move(Action)));
}
