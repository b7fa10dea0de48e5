// The talk and trade lists. A list of a thousand records costs tens of milliseconds to apply, and
// a logon brings dozens of them: each is applied a slice at a time, through the event loop, while
// the client holds the messages behind it so that they still come in order. A session that ends
// meanwhile drops the rest of its list.
#include "core/manager.h"
#include "core/manager_list_job.h"

#include "protocol/client.h"

#include <QElapsedTimer>

void TKoviChatManager::HandleTalks(const TKoviChatFrame& Frame)
{
    if (!Frame.Success()) {
        ReportFrameError(Frame);
        return;
    }
    StartList(Frame);
}

void TKoviChatManager::HandleTrades(const TKoviChatFrame& Frame)
{
    if (!Frame.Success()) {
        ReportFrameError(Frame);
        return;
    }
    StartList(Frame);
}

void TKoviChatManager::StartList(const TKoviChatFrame& Frame)
{
    // Only a caller that passes the client by (a test feeding frames) can bring a list while one
    // is being applied: that one ends first, whole.
    while (fListJob)
        ApplyList(false);
    fListJob = std::make_unique<TListJob>(Frame, ThisUserID());
    ApplyList(true);
}

void TKoviChatManager::ApplyList(bool Sliced)
{
    TListJob& job = *fListJob;
    if (fListsCancelled || fChatClient->SessionEnding()) {
        EndList(false);
        return;
    }
    const quint64 generation = fListGeneration;
    // A record that throws leaves to the caller's handler; the list ends there and the messages
    // behind it flow again.
    struct TEndOnThrow {
        TKoviChatManager* Self;
        quint64 Generation;
        bool Done = false;
        ~TEndOnThrow()
        {
            if (!Done && Self->fListGeneration == Generation)
                Self->EndList(false);
        }
    } endOnThrow{this, generation};
    QElapsedTimer slice;
    slice.start();
    while (job.Next < job.Count) {
        const char* record = job.Reader.Record(job.Next++);
        if (job.Type == cmTalks)
            ApplyTalkRecord(TCMTalkTable::ReadFrom(record), job.Me);
        else
            ApplyTradeRecord(TCMTradeTable::ReadFrom(record));
        // A handler may have ended the session, and the list with it.
        if (fListGeneration != generation) {
            endOnThrow.Done = true;
            return;
        }
        if (Sliced && job.Next < job.Count && slice.elapsed() >= fListSliceMs) {
            endOnThrow.Done = true;
            fChatClient->HoldDeliveries();
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    if (fListJob && fListGeneration == generation)
                        ApplyList(true);
                },
                Qt::QueuedConnection);
            return;
        }
    }
    endOnThrow.Done = true;
    EndList(true);
}

void TKoviChatManager::EndList(bool Applied)
{
    if (!fListJob)
        return;
    if (Applied)
        (fListJob->Type == cmTalks ? fTalksSeqNum : fTradesSeqNum) = fListJob->Address;
    fListJob.reset();
    ++fListGeneration;
    fChatClient->ReleaseDeliveries();
}

void TKoviChatManager::ApplyTalkRecord(const TCMTalkTable& rec, const QString& me)
{
    const int32_t id = rec.TalkNo;
    const QString& caller = rec.User1.UserID;
    const QString& callee = rec.User2.UserID;
    const auto stateOf = [](char status) {
        return status == 'A' ? tsTalk : status == 'R' ? tsIsRejected : tsIsFinished;
    };
    const auto queryBody = [this, id] {
        fQueredTalksBodyList.push_back(id);
        StartBodyQuery();
    };
    TKoviChatTalk* talk = FindTalk(id, tkTalkID);
    if (!talk)
        talk = FindFinishedTalk(id);
    if (!talk && caller != me && callee != me) {
        // An incoming call that ended here unanswered, then answered by a colleague.
        if (const std::vector<TKoviChatTalk*>* unnumbered = FinishedTalksNumbered(0)) {
            for (auto it = unnumbered->rbegin(); it != unnumbered->rend(); ++it) {
                TKoviChatTalk* t = *it;
                if (t->CallDirection() == dIncoming && t->CpUserID() == caller && t->CpFirm()
                    && t->CpFirm()->FirmID() == rec.Firm1.FirmID) {
                    talk = t;
                    break;
                }
            }
        }
    }
    if (talk) {
        bool refine = false;
        bool changed = false;
        if (talk->TalkID() == 0) {
            talk->SetTalkID(id);
            talk->SetThisParty(talk->ThisFirm(), talk->CallDirection() == dOutgoing ? caller : callee,
                               talk->ThisUserName(), talk->ThisUserEMail());
            refine = changed = true;
        }
        if (rec.StartDate != talk->TalkStart()) {
            talk->SetTalkStart(rec.StartDate);
            changed = true;
        }
        if (rec.EndDate.isValid() && !talk->TalkEnd().isValid()) {
            talk->SetTalkEnd(rec.EndDate);
            changed = true;
            if (talk->ThisUserID() != me)
                queryBody();
        }
        const TTalkState state = stateOf(rec.Status);
        if (state != talk->State()) {
            talk->SetState(state);
            changed = true;
            if (state == tsIsFinished && talk->ThisUserID() != me)
                queryBody();
        }
        if (talk->ThisUserName().isEmpty()) {
            talk->FillParties(rec);
            changed = refine = true;
        }
        if (changed)
            DoTalkChanged(talk, refine ? tnTalkRefine : tnNone);
        return;
    }
    auto owned = std::make_unique<TKoviChatTalk>(this, false);
    talk = owned.get();
    talk->SetIntNum(-1);
    talk->SetCallDirection(caller == me ? dOutgoing : rec.Firm2.FirmID == ThisFirmID() ? dIncoming : dOutgoing);
    talk->SetTalkID(id);
    talk->SetFlags(rec.Flags);
    talk->SetPrivateCommIsLoaded(false);
    talk->SetTalkStart(rec.StartDate);
    talk->SetSubject(rec.Subject);
    talk->FillParties(rec);
    talk->SetHasWordField(false);
    if (rec.EndDate.isValid())
        talk->SetTalkEnd(rec.EndDate);
    talk->SetState(stateOf(rec.Status));
    // Listed once numbered, so the look-up by number takes it as it is.
    if (rec.Status == 'A' && (caller == me || callee == me))
        fActiveTalksList.push_back(std::move(owned));
    else
        AddFinishedTalk(std::move(owned));
    queryBody();
}

void TKoviChatManager::ApplyTradeRecord(const TCMTradeTable& rec)
{
    TKoviChatTrade* trade = FindOrAddTrade(rec.TradeNo);
    TKoviChatFirm* firm = FindOrAddFirm(rec.Firm.FirmID, rec.Firm.ShortName, rec.Firm.FirmName);
    TKoviChatFirm* cpFirm =
        rec.CpFirmID.isEmpty() ? nullptr : FindOrAddFirm(rec.CpFirmID, rec.CpFirmShort, rec.CpFirmName);
    trade->SetFromRecord(rec, firm, cpFirm);
    if (rec.TalkNo != trade->TalkID()) {
        if (TKoviChatTalk* old = trade->Talk())
            old->UpdateCapturedTrade(trade, false);
        TKoviChatTalk* talk = nullptr;
        if (rec.TalkNo >= 1) {
            talk = FindTalk(rec.TalkNo, tkTalkID);
            if (!talk)
                talk = FindFinishedTalk(rec.TalkNo);
        }
        trade->SetTalk(rec.TalkNo, talk);
        if (talk)
            talk->UpdateCapturedTrade(trade, true);
    }
    fQueredTradesBodyList.push_back(rec.TradeNo);
    StartBodyQuery();
}
