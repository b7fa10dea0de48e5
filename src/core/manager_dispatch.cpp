// The manager's dispatch of incoming messages: call set-up and tear-down, talk messages, the talk
// list and bodies, firms and their online states, the system message, and the acknowledgement
// time-out check.
#include "core/manager.h"

#include "diag/logging.h"
#include "i18n/localize.h"
#include "protocol/client.h"
#include "protocol/data_bodies.h"
#include "protocol/data_bodies_talks.h"
#include "protocol/data_bodies_trades.h"
#include "protocol/ansi.h"
#include "ticket/ticket.h"

namespace {

// The message table's "%s" places, filled in order.
QString FillPlaces(QString text, const QStringList& args)
{
    // The search resumes after each inserted argument, so a "%s" inside an argument is never
    // filled. Extra arguments are ignored and extra places stay as they are. For example, "%s sent
    // %s" with {"A", "x%s"} gives "A sent x%s".
    qsizetype from = 0;
    for (const QString& arg : args) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, arg);
        from = at + arg.size();
    }
    return text;
}

// Decodes the frame's bytes as T and returns an empty optional when Decode refuses them.
template <class T>
std::optional<T> Body(const TKoviChatFrame& frame)
{
    return T::Decode(frame.Content.constData(), int(frame.Content.size()));
}

// Reads every record of a list body in the native layout.
template <class T>
std::vector<T> ListRecords(const TKoviChatFrame& frame)
{
    return TCMListReader(frame.Content.constData(), int(frame.Content.size()), loNative).Records<T>();
}

// A body too short for its command is as bad as an unknown talk: the message is refused whole.
template <class T>
T BodyOrRaise(const TKoviChatFrame& frame)
{
    // The error names the command and the byte count, for example "Bad body of <command> (3
    // bytes)".
    if (auto body = Body<T>(frame))
        return *body;
    throw EKoviChatManagerError(QStringLiteral("Bad body of %1 (%2 bytes)")
                                    .arg(CommandName(frame.MsgType()))
                                    .arg(frame.Content.size()));
}

} // namespace

// Replies to this client's own requests share HandleCallReply. Asynchronous messages and list
// replies each have their own handler, and unknown types are dropped.
void TKoviChatManager::HandleFrame(TKoviChatClient*, const TKoviChatFrame& Frame)
{
    switch (Frame.MsgType()) {
    case cmCall:
    case cmAnswer:
    case cmRefuseCall:
    case cmHangup:
    case cmMessage:
        HandleCallReply(Frame);
        break;
    case cmAsyncRingStart:
        HandleRingStart(Frame);
        break;
    case cmAsyncRingStop:
        HandleRingStop(Frame);
        break;
    case cmAsyncPickup:
        HandlePickup(Frame);
        break;
    case cmAsyncHangup:
        HandleAsyncHangup(Frame);
        break;
    case cmAsyncCallRefused:
        HandleCallRefused(Frame);
        break;
    case cmAsyncMessage:
        HandleAsyncMessage(Frame);
        break;
    case cmTalks:
        HandleTalks(Frame);
        break;
    case cmTalkBody:
        HandleTalkBody(Frame);
        break;
    case cmFirms:
        HandleFirms(Frame);
        break;
    case cmFirmStatus:
        HandleFirmStatus(Frame);
        break;
    case cmAsyncAdminMsg:
        HandleAdminMsg(Frame);
        break;
    case cmTrades:
        HandleTrades(Frame);
        break;
    case cmTradeBody:
        HandleTradeBody(Frame);
        break;
    default:
        break;
    }
}

// Searches the active talks newest first by the internal number in Header.Ref. A hang-up must also
// match the call id in Header.Address. Only a hang-up falls back to a look-up by call id.
TKoviChatTalk* TKoviChatManager::RequestTalk(const TKoviChatFrame& Frame) const
{
    const bool hangup = Frame.MsgType() == cmHangup;
    for (auto it = fActiveTalksList.rbegin(); it != fActiveTalksList.rend(); ++it) {
        const TKoviChatTalk& talk = **it;
        if (talk.IntNum() == Frame.Header.Ref && (!hangup || talk.CallID() == Frame.Header.Address))
            return it->get();
    }
    return hangup ? FindTalk(Frame.Header.Address, tkCallID) : nullptr;
}

void TKoviChatManager::HandleCallReply(const TKoviChatFrame& Frame)
{
    const auto msgType = Frame.MsgType();
    // A message reply changes no talk; only its failure is reported.
    if (msgType == cmMessage) {
        if (!Frame.Success())
            ReportFrameError(Frame);
        return;
    }
    TKoviChatTalk* talk = RequestTalk(Frame);
    if (!talk) {
        // The talk ended while the request was out: both sides hung up at once, or a colleague
        // answered the call first. Nothing is left to do and nothing went wrong.
        if (!Frame.Success() || (msgType == cmHangup && fEndedCallIDs.count(Frame.Header.Address)))
            return;
        // Looks the talk up again by the key the reply carries: the call id for a hang-up, the
        // internal number otherwise.
        TalkOrRaise(msgType == cmHangup ? Frame.Header.Address : Frame.Header.Ref,
                    msgType == cmHangup ? tkCallID : tkIntNum);
    }
    if (msgType == cmHangup) {
        // Refused, the call has ended at the server all the same: the talk ends here too.
        if (Frame.Success() && talk->CallDirection() == dOutgoing && talk->State() == tsIsInterrupted && OnCancelCall)
            OnCancelCall(this, talk);
        EndTalk(talk);
        return;
    }
    if (!Frame.Success()) {
        // A failed refusal leaves the talk in place; any other failure ends it. Every failure is
        // reported.
        if (msgType != cmRefuseCall)
            EndTalk(talk);
        ReportFrameError(Frame);
        return;
    }
    switch (msgType) {
    case cmCall:
        // The call id arrives in the header of the call's reply and is needed by later look-ups by
        // call id.
        talk->SetCallID(Frame.Header.Address);
        break;
    case cmAnswer:
        talk->SetTalkID(BodyOrRaise<TCMAnswerReply>(Frame).TalkNo);
        break;
    case cmRefuseCall:
        talk->SetTalkID(BodyOrRaise<TCMRefuseCallReply>(Frame).TalkNo);
        if (OnRejectCall)
            OnRejectCall(this, talk);
        EndTalk(talk);
        break;
    default:
        break;
    }
}

// Each ring creates an incoming talk in state tsCall, listed as active before any listener hears
// of it. Rings are ignored while disconnecting.
void TKoviChatManager::HandleRingStart(const TKoviChatFrame& Frame)
{
    if (IsDisconnecting())
        return;
    const TCMRingStart ring = BodyOrRaise<TCMRingStart>(Frame);
    auto owned = std::make_unique<TKoviChatTalk>(this, true);
    TKoviChatTalk* talk = owned.get();
    fActiveTalksList.push_back(std::move(owned));
    talk->SetCallDirection(dIncoming);
    talk->SetCallID(Frame.Header.Address);
    talk->SetFlags(ring.Flags);
    talk->SetState(tsCall);
    talk->SetNewEventFlag(true);
    talk->SetCpParty(ring.Caller.UserID, ring.Caller.UserName, ring.Caller.EMail);
    talk->SetCpFirm(FindOrAddFirm(ring.Firm.FirmID, ring.Firm.ShortName, ring.Firm.FirmName));
    talk->SetSubject(ring.Subject);
    // Rings of the user's own calls are recorded without being announced as incoming.
    if (ring.Caller.UserID != ThisUserID() && OnIncomingCall)
        OnIncomingCall(this, talk);
}

void TKoviChatManager::HandleRingStop(const TKoviChatFrame& Frame)
{
    TKoviChatTalk* talk = FindTalk(Frame.Header.Address, tkCallID);
    if (!talk)
        return;
    if (talk->CpUserID() == ThisUserID()) {
        TakeActiveTalk(talk); // the dealer's own call to his firm: dropped silently
        return;
    }
    // Only an incoming call still ringing is announced as cancelled before it ends.
    if (talk->CallDirection() == dIncoming && talk->State() == tsCall && OnCancelCall)
        OnCancelCall(this, talk);
    EndTalk(talk);
}

// Moves the talk to tsTalk, takes the dealer who picked up as the counterparty, and stores the
// talk number. An unknown call id or a bad body raises before anything changes.
void TKoviChatManager::HandlePickup(const TKoviChatFrame& Frame)
{
    TKoviChatTalk* talk = TalkOrRaise(Frame.Header.Address, tkCallID);
    const TCMPickup pickup = BodyOrRaise<TCMPickup>(Frame);
    talk->SetState(tsTalk);
    talk->SetProposeTrade(true);
    talk->SetNewEventFlag(true);
    talk->SetCpParty(pickup.Dealer.UserID, pickup.Dealer.UserName, pickup.Dealer.EMail);
    talk->SetTalkID(pickup.TalkNo);
    // The callee speaks first: the word leaves at once, behind any ticket prepared before the call.
    SendChatText(talk, sifGiveWord);
    if (OnAcceptCall)
        OnAcceptCall(this, talk);
}

void TKoviChatManager::HandleAsyncHangup(const TKoviChatFrame& Frame)
{
    // The other side's hang-up of a talk that ended here already (both ended at once).
    if (!FindTalk(Frame.Header.Address, tkCallID) && fEndedCallIDs.count(Frame.Header.Address))
        return;
    TKoviChatTalk* talk = TalkOrRaise(Frame.Header.Address, tkCallID);
    // A talk that both sides confirmed gets its closing mark, stamped with the end time set when
    // the second agreement arrived.
    if (talk->ConfirmationStatus() == TConfirmationStatus{ctWeAgreed, ctTheyAgreed}) {
        talk->AddTalkItem(QString(), titInConfirmFinMark, talk->TalkEnd());
        if (OnNewTalkItem)
            OnNewTalkItem(this, talk);
    }
    EndTalk(talk);
}

void TKoviChatManager::HandleCallRefused(const TKoviChatFrame& Frame)
{
    if (!Frame.Success()) {
        ReportFrameError(Frame);
        return;
    }
    // A refusal for a call no longer known is ignored.
    TKoviChatTalk* talk = FindTalk(Frame.Header.Address, tkCallID);
    if (!talk)
        return;
    talk->SetTalkID(BodyOrRaise<TCMCallRefused>(Frame).TalkNo);
    if (OnRejectCall)
        OnRejectCall(this, talk);
    EndTalk(talk);
}

void TKoviChatManager::HandleAsyncMessage(const TKoviChatFrame& Frame)
{
    if (!Frame.Success()) {
        ReportFrameError(Frame);
        return;
    }
    // An unknown talk or a bad body raises; otherwise the command is applied by HandleTalkCommand.
    TKoviChatTalk* talk = TalkOrRaise(Frame.Header.Address, tkCallID);
    const TCMAsyncMessage message = BodyOrRaise<TCMAsyncMessage>(Frame);
    HandleTalkCommand(message.TimeStamp, message.Cmd, message.Text, talk);
}

void TKoviChatManager::HandleTalkBody(const TKoviChatFrame& Frame)
{
    if (!Frame.Success()) {
        ReportFrameError(Frame);
        return;
    }
    // Called before the look-up, so it runs even when the body's talk is unknown or its records
    // are bad.
    RefillBodyQuery();
    // Active talks are searched first by talk number, then finished ones.
    TKoviChatTalk* talk = FindTalk(Frame.Header.Address, tkTalkID);
    if (!talk)
        talk = FindFinishedTalk(Frame.Header.Address);
    if (!talk)
        return;
    try {
        talk->LoadTalkBody(Frame.Content.constData(), int(Frame.Content.size()));
    } catch (const EKoviChatManagerError& e) {
        LogException(e); // the records before the bad one stay in the history
    }
    // The blotter entry is refreshed even after a failed load.
    DoUpdateBlotterItem(talk);
}

void TKoviChatManager::HandleFirms(const TKoviChatFrame& Frame)
{
    if (!Frame.Success()) {
        ReportFrameError(Frame);
        return;
    }
    const std::vector<TFirmTable> records = ListRecords<TFirmTable>(Frame);
    // Talks and trades point at the firms of the last list: those are kept, like pending ones.
    TKoviChatFirmList previous;
    // Every current firm moves to previous, keyed by its id and old index; empty slots are
    // skipped.
    for (int i = 0, n = fFirmsList.Count(); i < n; ++i)
        if (TKoviChatFirm* firm = fFirmsList.Find(i)) {
            const QString id = firm->FirmID();
            previous.Put(id, i, fFirmsList.Extract(id, i));
        }
    fFirmsList.Clear();
    if (OnStartItemsUpdate)
        OnStartItemsUpdate(this, itFirms, int(records.size()));
    // The destructor fires OnEndItemsUpdate once OnStartItemsUpdate has been called, even if a
    // later callback raises.
    struct TEndUpdate {
        TKoviChatManager* Self;
        ~TEndUpdate()
        {
            if (Self->OnEndItemsUpdate)
                Self->OnEndItemsUpdate(Self, itFirms);
        }
    } endUpdate{this};
    for (int i = 0; i < int(records.size()); ++i) {
        const TFirmTable& rec = records[size_t(i)];
        std::unique_ptr<TKoviChatFirm> firm;
        // A firm found among the pending or previous ones keeps its object, so existing pointers
        // to it stay valid; it only gets a new index and new names.
        for (TKoviChatFirmList* list : {&fPendingFirms, &previous})
            if (TKoviChatFirm* found = list->Find(rec.FirmID)) {
                firm = list->Extract(rec.FirmID, found->Index());
                break;
            }
        if (firm) {
            firm->SetIndex(i);
            firm->SetNames(rec.ShortName, rec.FirmName);
        } else {
            firm = std::make_unique<TKoviChatFirm>(this, i, rec);
        }
        TKoviChatFirm* raw = firm.get();
        fFirmsList.Put(rec.FirmID, i, std::move(firm));
        if (OnSetFirmInfo)
            OnSetFirmInfo(this, i, raw);
    }
    // Firms the new list lacks may still be pointed at: they are kept among the pending ones,
    // which nobody looks at once the list is there.
    const auto left = previous.ToSortedArray(
        [](const TKoviChatFirm* a, const TKoviChatFirm* b) { return a->Index() < b->Index(); });
    for (TKoviChatFirm* kept : left) {
        const int pendingIndex = fPendingFirms.Count();
        auto firm = previous.Extract(kept->FirmID(), kept->Index());
        const QString id = firm->FirmID();
        firm->SetIndex(pendingIndex);
        fPendingFirms.Put(id, pendingIndex, std::move(firm));
    }
}

void TKoviChatManager::HandleFirmStatus(const TKoviChatFrame& Frame)
{
    if (!Frame.Success()) {
        ReportFrameError(Frame);
        return;
    }
    // The sequence number of the status list comes in the header's Address field.
    fFimsStatusSeqNum = Frame.Header.Address;
    for (const TCMFirmStatusTable& rec : ListRecords<TCMFirmStatusTable>(Frame)) {
        if (TKoviChatFirm* firm = FindFirm(rec.FirmID)) {
            // Only 'A' marks a firm online. Records for firms not in any list are skipped.
            firm->SetOnline(rec.Online == 'A');
            if (OnSetFirmOnline)
                OnSetFirmOnline(this, firm);
        }
    }
}

void TKoviChatManager::HandleTradeBody(const TKoviChatFrame& Frame)
{
    if (!Frame.Success()) {
        ReportFrameError(Frame);
        return;
    }
    RefillBodyQuery();
    TKoviChatTrade* trade = FindTrade(Frame.Header.Address);
    if (!trade)
        return;
    // The body is text in the ANSI code page, converted before it is set as the ticket's JSON.
    trade->Ticket()->SetAsJson(ansi::ToUnicode(Frame.Content));
    trade->SetHasTicket(true);
    if (OnTradeChanged)
        OnTradeChanged(this, trade);
}

void TKoviChatManager::HandleAdminMsg(const TKoviChatFrame& Frame)
{
    // A failed or undecodable system message is dropped without an error.
    if (!Frame.Success())
        return;
    const auto body = Body<TCMAsyncAdminMsg>(Frame);
    if (body && OnAdminMessage)
        OnAdminMessage(this, body->Text);
}

void TKoviChatManager::CheckMsgTimeout()
{
    if (!IsConnected() || IsDisconnecting())
        return;
    // The loop walks a copy of the pointers, since EndTalk is called while walking.
    std::vector<TKoviChatTalk*> talks;
    for (const auto& talk : fActiveTalksList)
        talks.push_back(talk.get());
    for (TKoviChatTalk* talk : talks) {
        if (!talk->HasSendTimedOut())
            continue;
        // A hang-up can be sent only for a talk with a call id.
        if (talk->CallID() >= 0)
            fChatClient->Write(cmHangup, {}, talk->CallID(), talk->IntNum(), -1);
        const QString who = talk->CpUserID() + u' ' + talk->CpUserName();
        // The counterparty's id and name fill the first place; the undelivered text, if any, fills
        // the second.
        const QString text = talk->NotDeliveredText().isEmpty()
                                 ? FillPlaces(GetConst(QStringLiteral("MsgTimeoutNoText")), {who})
                                 : FillPlaces(GetConst(QStringLiteral("MsgTimeout")), {who, talk->NotDeliveredText()});
        // The notice is stored as an outgoing text item stamped with the current time.
        talk->AddTalkItem(text, titOutText, Now());
        if (OnNewTalkItem)
            OnNewTalkItem(this, talk);
        DoTalkChanged(talk, tnNone);
        // A talk the server lists without a call id cannot be hung up: it ends here, once.
        if (talk->CallID() < 0)
            EndTalk(talk);
    }
}
