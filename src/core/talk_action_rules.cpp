/*
 * Builds a snapshot of the manager's session and the current talk, then answers each dealer action
 * from that snapshot alone. Most talk actions need a connection, a talk in tsTalk and no
 * unacknowledged command. Deal actions also branch on DealKind, so an FX deal with a currency
 * broker follows the two-stage pre-confirm and confirm path. Others follow a single confirmation.
 * The two composite buttons pick the first enabled member in a fixed order, and the mismatch
 * helpers turn the ticket's differing items into the confirmation warning.
 */
#include "core/talk_action_rules.h"

#include "core/firm.h"
#include "core/manager.h"
#include "i18n/localize.h"
#include "ticket/ticket.h"

// With a null talk only the three session fields are set and every talk rule sees HasTalk false.
// PhraseFocused and AbbrMode always stay false here; the caller sets them.
TTalkActionState MakeTalkActionState(const TKoviChatManager& aManager, const TKoviChatTalk* aTalk)
{
    TTalkActionState s;
    s.Connected = aManager.IsConnected();
    s.Disconnecting = aManager.IsDisconnecting();
    s.IncomingCall = aManager.FindIncomingCall(0) != nullptr;
    if (!aTalk)
        return s;
    s.HasTalk = true;
    s.State = aTalk->State();
    s.HasWord = aTalk->HasWord();
    s.HasTextWord = aTalk->HasTextWord();
    s.CanSendMsg = aTalk->CanSendMsg();
    s.CanInterrupt = aTalk->CanInterrupt();
    const TKoviChatTicket* ticket = aTalk->Ticket();
    // A talk without a ticket counts as a non-FX deal, so DealKind gives dkOther.
    s.FxDeal = ticket && (ticket->DealType() == dtFX || ticket->DealType() == dtFXSwap);
    s.TicketEdited = ticket && ticket->IsEdited();
    s.OwnBroker = aTalk->ThisFirm() && aTalk->ThisFirm()->IsCurrencyMakler();
    s.CpBroker = aTalk->CpFirm() && aTalk->CpFirm()->IsCurrencyMakler();
    s.TicketIsChanging = aTalk->TicketIsChanging();
    s.Confirmation = aTalk->ConfirmationStatus();
    return s;
}

namespace talk_rules {

namespace {

const TConfirmationStatus kBothPreConfirmed = {ctWePreConfirm, ctTheyPreConfirm};
// The broker has pre-confirmed and the dealer may still decline.
const TConfirmationStatus kDeclinable = {ctTheyPreConfirm, ctCanDecline};

bool BothPreConfirmed(const TTalkActionState& s)
{
    // Masking ignores other flags: {ctWePreConfirm, ctTheyPreConfirm, ctCanDecline} still counts
    // as both pre-confirmed.
    return (s.Confirmation & kBothPreConfirmed) == kBothPreConfirmed;
}

// What every deal action needs: a running talk of the dealer's with no command in flight.
bool DealBase(const TTalkActionState& s)
{
    return s.Connected && Talking(s) && s.CanSendMsg;
}

} // namespace

TDealKind DealKind(const TTalkActionState& s)
{
    // Brokers only matter for FX deals; the own firm is checked first, so when both firms are
    // brokers the result is dkOwnBroker.
    if (!s.FxDeal)
        return dkOther;
    if (s.OwnBroker)
        return dkOwnBroker;
    return s.CpBroker ? dkCpBroker : dkOther;
}

bool Talking(const TTalkActionState& s)
{
    return s.HasTalk && s.State == tsTalk;
}

bool CanContact(const TTalkActionState& s)
{
    return !s.Disconnecting && s.Connected;
}

bool CanInterrupt(const TTalkActionState& s)
{
    return s.Connected && Talking(s) && !s.HasWord && s.CanInterrupt && s.CanSendMsg;
}

bool CanTransmit(const TTalkActionState& s)
{
    return s.Connected && Talking(s) && s.HasWord && s.CanSendMsg;
}

bool CanAbbr(const TTalkActionState& s)
{
    return s.Connected && Talking(s) && s.HasTextWord && s.PhraseFocused;
}

bool AbbrChecked(const TTalkActionState& s)
{
    return s.AbbrMode;
}

bool CanEndTalk(const TTalkActionState& s)
{
    return s.Connected && s.HasTalk;
}

bool EndTalkMovesToBlotter(const TTalkActionState& s)
{
    // HasTalk is not checked here; callers ask CanEndTalk first.
    return s.State != tsCall && s.State != tsTalk;
}

bool CanPrintTalk(const TTalkActionState& s)
{
    return s.HasTalk;
}

bool CanBell(const TTalkActionState& s)
{
    return s.Connected && Talking(s) && s.CanSendMsg;
}

bool CanAccept(const TTalkActionState& s)
{
    return s.IncomingCall;
}

bool CanSendPhrase(const TTalkActionState& s)
{
    return s.Connected && Talking(s) && s.HasTextWord && s.CanSendMsg;
}

bool CanPrintTicket(const TTalkActionState& s)
{
    return s.HasTalk;
}

bool CanDiscardTicketChanges(const TTalkActionState& s)
{
    // Discarding is possible only before any confirmation flag is set.
    return s.HasTalk && s.Connected && Talking(s) && s.HasWord && s.Confirmation.IsEmpty() && s.TicketIsChanging;
}

bool TransmitDealCondition(const TTalkActionState& s)
{
    // Own broker: negotiation ends once both pre-confirm. Counterparty broker: it ends once they
    // agreed or a decline is open. Other deals never close it here.
    switch (DealKind(s)) {
    case dkOwnBroker:
        return !BothPreConfirmed(s);
    case dkCpBroker:
        return !s.Confirmation.Contains(ctTheyAgreed) && !s.Confirmation.Contains(ctCanDecline);
    case dkOther:
        break;
    }
    return true;
}

bool CanDealTransmit(const TTalkActionState& s)
{
    return DealBase(s) && s.HasWord && TransmitDealCondition(s);
}

bool CanDealInterrupt(const TTalkActionState& s)
{
    if (!DealBase(s) || s.HasWord || !s.CanInterrupt)
        return false;
    // Outside broker deals the dealer may interrupt at any confirmation stage.
    return DealKind(s) == dkOther || !BothPreConfirmed(s);
}

bool CanDealDecline(const TTalkActionState& s)
{
    if (!DealBase(s) || !s.HasWord)
        return false;
    switch (DealKind(s)) {
    case dkOwnBroker:
        // a broker dealing with another broker declines as the broker's counterparty does
        return s.CpBroker && s.Confirmation == kDeclinable;
    case dkCpBroker:
        // The comparison is exact: {ctTheyPreConfirm, ctCanDecline} qualifies, but adding
        // ctWePreConfirm disables Decline.
        return s.Confirmation == kDeclinable;
    case dkOther:
        break;
    }
    return false;
}

bool CanDealConfirm(const TTalkActionState& s)
{
    if (!DealBase(s) || !s.HasWord)
        return false;
    switch (DealKind(s)) {
    case dkOwnBroker:
        // ctCanDecline is dropped before comparing, so {WePre, TheyPre} and {WePre, TheyPre,
        // CanDecline} both allow Confirm, while an extra ctWeAgreed blocks it.
        return s.Confirmation - TConfirmationStatus{ctCanDecline} == kBothPreConfirmed;
    case dkCpBroker:
        return s.Confirmation.Contains(ctTheyAgreed) && !s.Confirmation.Contains(ctWeAgreed);
    case dkOther:
        break;
    }
    // Ordinary deals may be confirmed at any time until the local side has agreed.
    return !s.Confirmation.Contains(ctWeAgreed);
}

bool CanDealUnconfirm(const TTalkActionState& s)
{
    if (!DealBase(s))
        return false;
    // Unlike Confirm, revoking does not need the word, and it is never offered when the
    // counterparty is the broker.
    return DealKind(s) != dkCpBroker && s.Confirmation.Contains(ctWeAgreed);
}

bool CanDealAllAgreed(const TTalkActionState& s)
{
    if (!DealBase(s) || !s.HasWord)
        return false;
    switch (DealKind(s)) {
    case dkOwnBroker:
        // The broker's ALL AGREED is offered only while no confirmation flag is set yet.
        return s.Confirmation.IsEmpty();
    case dkCpBroker:
        return s.Confirmation == kDeclinable;
    case dkOther:
        break;
    }
    return false;
}

bool FinalConfirmation(const TTalkActionState& s)
{
    return BothPreConfirmed(s);
}

TConfirmMember ConfirmGroupMember(const TTalkActionState& s)
{
    // The order decides which member shows when several are enabled; with none enabled, Confirm is
    // shown disabled.
    if (CanDealConfirm(s))
        return cmConfirm;
    if (CanDealUnconfirm(s))
        return cmUnconfirm;
    if (CanDealAllAgreed(s))
        return cmAllAgreed;
    return cmConfirm;
}

TTransmitMember TransmitGroupMember(const TTalkActionState& s)
{
    if (CanDealTransmit(s))
        return tmTransmit;
    if (CanDealInterrupt(s))
        return tmInterrupt;
    if (CanDealDecline(s))
        return tmDecline;
    return tmTransmit;
}

bool PhraseWritable(const TTalkActionState& s)
{
    return s.Connected && Talking(s) && s.HasTextWord && TransmitDealCondition(s);
}

TSendPlan SendTalkCommandPlan(const TTalkActionState& s, TChatTextType aKind, bool aPreConfirm)
{
    TSendPlan plan;
    // The plan starts with every flag false, so each early return means send nothing.
    if (!s.HasTalk || !s.CanSendMsg)
        return plan;
    switch (aKind) {
    case sifGiveWord:
    case sifConfirm:
        if (!s.HasWord)
            return plan;
        plan.SaveTicket = true;
        // The ticket is written out as the phrase only when the own firm, as broker, pre-confirms.
        plan.TicketAsPhrase = aPreConfirm && s.OwnBroker;
        break;
    case sifUnconfirm:
        // A revocation needs the local agreement but not the word.
        if (!s.Confirmation.Contains(ctWeAgreed))
            return plan;
        break;
    case sifTextMessage:
        if (!s.HasTextWord)
            return plan;
        break;
    case sifBell:
        // The bell needs only a talk and no pending command.
        break;
    case sifNone:
        return plan;
    }
    plan.Send = true;
    return plan;
}

TEndTalkQuestion EndTalkQuestion(const TTalkActionState& s)
{
    // A half-finished confirmation is asked about before the state is checked, so it applies in
    // any state.
    if (s.Confirmation.Contains(ctTheyAgreed) && !s.Confirmation.Contains(ctWeAgreed))
        return eqSemiConfirmed;
    // An unanswered talk, or one whose ticket has no deal type, ends without a question.
    if (s.State == tsInit || s.State == tsCall || !s.TicketEdited)
        return eqNone;
    return eqChangedTicket;
}

QString EndTalkQuestionKey(TEndTalkQuestion aQuestion)
{
    switch (aQuestion) {
    case eqSemiConfirmed:
        return QStringLiteral("InterruptSemiConfirmed");
    case eqChangedTicket:
        return QStringLiteral("InterruptChangedTicket");
    case eqNone:
        break;
    }
    return QString();
}

bool FlushSavesTicket(const TTalkActionState& s)
{
    // Once either side has agreed the ticket is frozen, so only the private comment is flushed.
    return Talking(s) && s.HasWord && !s.Confirmation.Contains(ctWeAgreed) &&
           !s.Confirmation.Contains(ctTheyAgreed);
}

QString ConfirmQuestionKey(TConfirmCheck aCheck)
{
    switch (aCheck) {
    case ccAskUnfinished:
        return QStringLiteral("ConfirmUnfinishedTicketReq");
    case ccAskConfirm:
        return QStringLiteral("ConfirmTicketReq");
    case ccYes:
    case ccMismatch:
        break;
    }
    return QString();
}

} // namespace talk_rules

QString TicketMismatchList(const TKoviChatTicket& aTicket, TTicketItems aItems)
{
    QString list;
    // Items are visited in index order whatever order the set has; an empty set gives an empty
    // list.
    for (int i = 0; i < kTicketItemCount; ++i) {
        const auto item = TTicketItem(i);
        if (!aItems.Contains(item))
            continue;
        list += QStringLiteral("%1: %2 -> %3\r\n")
                    .arg(ItemJsonKeys[i].toString(), aTicket.OldValue(item), aTicket.ItemValue(item));
    }
    return list;
}

QString TicketMismatchText(const TKoviChatTicket& aTicket, TTicketItems aItems)
{
    // The message is a format with one "%s"; the list is put in as it stands, so a value holding
    // "%" or "%1" is not taken for a placeholder.
    QString text = GetConst(QStringLiteral("ConfirmTicketMismatch"));
    const int at = text.indexOf(QLatin1String("%s"));
    const QString list = TicketMismatchList(aTicket, aItems);
    // A message without "%s" gets the list on a new line after it.
    if (at < 0)
        return text + QStringLiteral("\r\n") + list;
    // Only the first "%s" is replaced, since indexOf finds the first.
    return text.replace(at, 2, list);
}
