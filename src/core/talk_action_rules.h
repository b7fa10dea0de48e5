#pragma once
// Which of the dealer's talk and deal commands apply at this moment. Each rule is a plain function
// of a small snapshot of the session and the current talk, so the window's actions, the two
// composite buttons of the ticket panel and the dealing keyboard all ask the same rule, and an
// effect asks it once more before it runs. They are the conversation's rules of who may do what,
// so they sit beside the talk and need nothing that draws.
//
// With a currency broker in an FX or FX swap deal the confirmation runs in two stages: both sides
// pre-confirm ("ALL AGREED"), then confirm; the broker's counterparty may answer the broker's
// pre-confirmation with DECLINE.

#include "core/talk.h"
#include "ticket/ticket_codes.h"

#include <QString>

class TKoviChatManager;
class TKoviChatTicket;

struct TTalkActionState {
    // the session
    bool Connected = false;
    bool Disconnecting = false;
    bool IncomingCall = false; // a ringing call waits for an answer
    // the current talk
    bool HasTalk = false;
    TTalkState State = tsInit;
    bool HasWord = false;
    bool HasTextWord = false;
    bool CanSendMsg = false;
    bool CanInterrupt = false;
    bool FxDeal = false;    // the ticket's deal type is FX or FX swap
    bool OwnBroker = false; // the talk's own firm is the currency broker
    bool CpBroker = false;  // the counterparty firm is
    bool TicketIsChanging = false; // the dealer has started editing the ticket
    bool TicketEdited = false;     // the ticket has a deal type
    TConfirmationStatus Confirmation;
    // the window
    bool PhraseFocused = false;
    bool AbbrMode = false;
};

// The snapshot of the manager's session and a talk (null for none).
TTalkActionState MakeTalkActionState(const TKoviChatManager& aManager, const TKoviChatTalk* aTalk);

namespace talk_rules {

// Which column of the deal table applies: an FX deal with the own firm as broker, an FX deal with
// the counterparty as broker (asked only when the own firm is not one), anything else.
enum TDealKind : uint8_t { dkOther = 0, dkOwnBroker, dkCpBroker };
TDealKind DealKind(const TTalkActionState& s);

bool Talking(const TTalkActionState& s);

// ---- the talk toolbar
bool CanContact(const TTalkActionState& s);
// An effect asks its whole rule again, the pending command included: the talk refuses a second
// command while one waits for its acknowledgement, and a late key must do nothing rather than fail.
bool CanInterrupt(const TTalkActionState& s);
bool CanTransmit(const TTalkActionState& s);
bool CanAbbr(const TTalkActionState& s);
bool AbbrChecked(const TTalkActionState& s);
bool CanEndTalk(const TTalkActionState& s);
// END on a talk that is neither ringing nor running moves it to the blotter instead.
bool EndTalkMovesToBlotter(const TTalkActionState& s);
bool CanPrintTalk(const TTalkActionState& s);
bool CanBell(const TTalkActionState& s);
bool CanAccept(const TTalkActionState& s);
bool CanSendPhrase(const TTalkActionState& s);
bool CanPrintTicket(const TTalkActionState& s);
bool CanDiscardTicketChanges(const TTalkActionState& s);

// ---- the deal actions of the ticket panel
bool CanDealTransmit(const TTalkActionState& s);
bool CanDealInterrupt(const TTalkActionState& s);
bool CanDealDecline(const TTalkActionState& s);
bool CanDealConfirm(const TTalkActionState& s);
bool CanDealUnconfirm(const TTalkActionState& s);
bool CanDealAllAgreed(const TTalkActionState& s);
// The deal condition of Transmit alone (no word, no pending command): whether the dealer may still
// negotiate in this talk.
bool TransmitDealCondition(const TTalkActionState& s);
// Both pre-confirmations are there: confirming is final, no question asked.
bool FinalConfirmation(const TTalkActionState& s);

// The members of the two composite buttons, in their order.
enum TConfirmMember : uint8_t { cmConfirm = 0, cmUnconfirm, cmAllAgreed };
enum TTransmitMember : uint8_t { tmTransmit = 0, tmInterrupt, tmDecline };
// The member a composite button shows: the first enabled one, else the first (shown disabled).
TConfirmMember ConfirmGroupMember(const TTalkActionState& s);
TTransmitMember TransmitGroupMember(const TTalkActionState& s);

// ---- the phrase box
bool PhraseWritable(const TTalkActionState& s);

// ---- shared operations
// What sending a talk command does: nothing (Send false), or hand the phrase box's text to the talk
// and send it, after saving the ticket's pending edits (SaveTicket), with the ticket written out as
// the phrase (TicketAsPhrase). Nothing is sent while a command waits for its acknowledgement: the
// talk would refuse it, and the phrase stays in the box.
struct TSendPlan {
    bool Send = false;
    bool SaveTicket = false;
    bool TicketAsPhrase = false;
};
TSendPlan SendTalkCommandPlan(const TTalkActionState& s, TChatTextType aKind, bool aPreConfirm);

// Ending a talk: go ahead, or ask one of two questions first.
enum TEndTalkQuestion : uint8_t { eqNone = 0, eqSemiConfirmed, eqChangedTicket };
TEndTalkQuestion EndTalkQuestion(const TTalkActionState& s);
// The message key of a question; empty for eqNone.
QString EndTalkQuestionKey(TEndTalkQuestion aQuestion);

// Flushing the ticket before a printout: the pending edits reach the ticket only while the dealer
// may still change it; otherwise only the private comment is saved.
bool FlushSavesTicket(const TTalkActionState& s);

// Confirming the deal. A ticket that differs from what the counterparty confirmed is never
// confirmed (ccMismatch); otherwise a question may come first.
enum TConfirmCheck : uint8_t { ccYes = 0, ccMismatch, ccAskUnfinished, ccAskConfirm };
// aMatches is only asked for (it saves the ticket) once the counterparty has agreed.
template <class MatchesFn>
TConfirmCheck CheckDealConfirmation(const TTalkActionState& s, bool aFinal, MatchesFn aMatches,
                                    bool aAllSignificantFilled)
{
    if (s.Confirmation.Contains(ctTheyAgreed) && !aMatches())
        return ccMismatch;
    if (!aAllSignificantFilled)
        return ccAskUnfinished;
    if (!aFinal)
        return ccAskConfirm;
    return ccYes;
}
// The message key of a question; empty for ccYes and ccMismatch.
QString ConfirmQuestionKey(TConfirmCheck aCheck);

} // namespace talk_rules

// One line "KEY: old -> current\r\n" per differing item, in item order: the item's key in the
// ticket JSON, the value the counterparty saw last, the value now.
QString TicketMismatchList(const TKoviChatTicket& aTicket, TTicketItems aItems);
// The warning's text: the message "ConfirmTicketMismatch" with that list.
QString TicketMismatchText(const TKoviChatTicket& aTicket, TTicketItems aItems);
