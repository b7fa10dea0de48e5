/*
 * Checks the talk_rules functions, which decide from a TTalkActionState snapshot what a dealer may
 * do in a talk and which deal buttons apply. Running builds the snapshot of a connected, running
 * talk that can send. Each table row changes only the deal kind, who holds the word, or the
 * confirmation flags, or sets one more field, and states what every rule must answer. Name labels
 * a confirmation set in failure traces. The last case reads a snapshot from a real manager and
 * talk of TTalkFixture, so the rules and what MakeTalkActionState reads must agree.
 */
#include "talk_fixture.h"

#include "core/talk_action_rules.h"
#include "i18n/localize.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace talk_rules;
using CS = TConfirmationStatus;

// A running talk of the dealer's, connected, with the word and nothing in flight.
TTalkActionState Running(TDealKind kind = dkOther, bool word = true, CS status = {})
{
    TTalkActionState s;
    s.Connected = true;
    s.HasTalk = true;
    s.State = tsTalk;
    s.HasWord = word;
    s.HasTextWord = word;
    s.CanSendMsg = true;
    // Interrupting is offered only while the counterparty holds the word, so a snapshot from
    // Running allows it exactly when word is false.
    s.CanInterrupt = !word;
    // Both broker kinds count as FX deals. With dkOther, FxDeal is false, and DealKind then reads
    // dkOther whatever the broker flags say, as the last case of this file shows.
    s.FxDeal = kind != dkOther;
    s.OwnBroker = kind == dkOwnBroker;
    s.CpBroker = kind == dkCpBroker;
    s.Confirmation = status;
    return s;
}

std::string Name(const CS& status)
{
    // Indexed by the TConfirmType value of each flag, so the order here must follow the
    // enumerators from ctWeAgreed up to ctCanDecline.
    static const char* names[] = {"WeAgreed", "TheyAgreed", "WePre", "TheyPre", "CanDecline"};
    // Set flags are joined by "+" in enumerator order. An empty set gives "{}", so a trace never
    // shows a blank label.
    std::string text;
    for (int i = 0; i <= ctCanDecline; ++i)
        if (status.Contains(TConfirmType(i)))
            text += std::string(text.empty() ? "" : "+") + names[i];
    return text.empty() ? "{}" : text;
}

// The six deal actions in the order of the ticket panel's table.
struct TDealRow {
    const char* what;
    TDealKind kind;
    bool word;
    CS status;
    // Six expected answers, in the order ExpectDealRow checks CanDealTransmit, Interrupt, Decline,
    // Confirm, Unconfirm and AllAgreed.
    bool transmit, interrupt, decline, confirm, unconfirm, allAgreed;
};

void ExpectDealRow(const TDealRow& r, const TTalkActionState& s)
{
    // Labels a failure with the row's kind, its flags and its word, because the same kind appears
    // in many rows.
    SCOPED_TRACE(std::string(r.what) + " " + Name(r.status) + (r.word ? " word" : " no word"));
    EXPECT_EQ(CanDealTransmit(s), r.transmit);
    EXPECT_EQ(CanDealInterrupt(s), r.interrupt);
    EXPECT_EQ(CanDealDecline(s), r.decline);
    EXPECT_EQ(CanDealConfirm(s), r.confirm);
    EXPECT_EQ(CanDealUnconfirm(s), r.unconfirm);
    EXPECT_EQ(CanDealAllAgreed(s), r.allAgreed);
}

TEST(DealActionRules, FollowTheDealTableByDealKindWordAndConfirmation)
{
    const CS none;
    const CS weAgreed = {ctWeAgreed};
    const CS theyAgreed = {ctTheyAgreed};
    const CS both = {ctWeAgreed, ctTheyAgreed};
    const CS bothPre = {ctWePreConfirm, ctTheyPreConfirm};
    const CS bothPreDecline = {ctWePreConfirm, ctTheyPreConfirm, ctCanDecline};
    const CS declinable = {ctTheyPreConfirm, ctCanDecline};
    const CS bothPreWeAgreed = {ctWePreConfirm, ctTheyPreConfirm, ctWeAgreed};
    // Read a row as one state of the ticket panel. For example, an ordinary deal with the word and
    // no flags allows TRANSMIT and CONFIRM, and once ctWeAgreed is set, CONFIRM turns into REVOKE
    // (unconfirm). As its own broker, a firm with both pre-confirmations may only CONFIRM, with no
    // TRANSMIT.
    const TDealRow rows[] = {
        // ordinary deals: confirm until we agreed, revoke after; no decline, no pre-confirmation
        {"other", dkOther, true, none, true, false, false, true, false, false},
        {"other", dkOther, true, weAgreed, true, false, false, false, true, false},
        {"other", dkOther, true, theyAgreed, true, false, false, true, false, false},
        {"other", dkOther, false, none, false, true, false, false, false, false},
        {"other", dkOther, false, weAgreed, false, true, false, false, true, false},
        {"other", dkOther, true, declinable, true, false, false, true, false, false},
        // the own firm is the broker: ALL AGREED first, CONFIRM once both pre-confirmed
        {"own broker", dkOwnBroker, true, none, true, false, false, false, false, true},
        {"own broker", dkOwnBroker, true, bothPre, false, false, false, true, false, false},
        {"own broker", dkOwnBroker, true, bothPreDecline, false, false, false, true, false, false},
        {"own broker", dkOwnBroker, true, declinable, true, false, false, false, false, false},
        {"own broker", dkOwnBroker, true, bothPreWeAgreed, false, false, false, false, true, false},
        {"own broker", dkOwnBroker, false, none, false, true, false, false, false, false},
        {"own broker", dkOwnBroker, false, bothPre, false, false, false, false, false, false},
        // the counterparty is the broker: ALL AGREED or DECLINE after its pre-confirmation, then
        // CONFIRM after its confirmation; never REVOKE
        {"cp broker", dkCpBroker, true, none, true, false, false, false, false, false},
        {"cp broker", dkCpBroker, true, declinable, false, false, true, false, false, true},
        {"cp broker", dkCpBroker, true, bothPre, true, false, false, false, false, false},
        {"cp broker", dkCpBroker, true, theyAgreed, false, false, false, true, false, false},
        {"cp broker", dkCpBroker, true, both, false, false, false, false, false, false},
        {"cp broker", dkCpBroker, true, weAgreed, true, false, false, false, false, false},
        {"cp broker", dkCpBroker, false, none, false, true, false, false, false, false},
        {"cp broker", dkCpBroker, false, bothPre, false, false, false, false, false, false},
    };
    // Each row becomes its own Running snapshot, so rows cannot leak state into each other.
    for (const TDealRow& r : rows)
        ExpectDealRow(r, Running(r.kind, r.word, r.status));
}

TEST(DealActionRules, TwoBrokersDeclineAsTheBrokersCounterparty)
{
    // The counterparty pre-confirmed and may be declined, but with only the own firm as broker,
    // declining is not offered.
    TTalkActionState s = Running(dkOwnBroker, true, {ctTheyPreConfirm, ctCanDecline});
    EXPECT_FALSE(CanDealDecline(s));
    // With both firms brokers, decline opens as it does for the broker's counterparty. DealKind
    // stays dkOwnBroker, so ALL AGREED stays closed.
    s.CpBroker = true;
    EXPECT_TRUE(CanDealDecline(s));
    EXPECT_EQ(DealKind(s), dkOwnBroker); // the rest stays the own broker's column
    EXPECT_FALSE(CanDealAllAgreed(s));
}

TEST(DealActionRules, DeclineAndAllAgreedOnlyForExactlyTheNamedFlags)
{
    const CS declinable = {ctTheyPreConfirm, ctCanDecline};
    // Five flags give 32 sets, and FromBits walks every one of them.
    for (unsigned bits = 0; bits < 32; ++bits) {
        const CS status = CS::FromBits(uint8_t(bits));
        SCOPED_TRACE(Name(status));
        const TTalkActionState cp = Running(dkCpBroker, true, status);
        // For a counterparty broker, DECLINE and ALL AGREED open only for exactly {TheyPreConfirm,
        // CanDecline}. One more flag, for example ctWePreConfirm, closes both.
        EXPECT_EQ(CanDealDecline(cp), status == declinable);
        EXPECT_EQ(CanDealAllAgreed(cp), status == declinable);
        const TTalkActionState own = Running(dkOwnBroker, true, status);
        EXPECT_FALSE(CanDealDecline(own));
        // As its own broker, ALL AGREED is open only before any flag is set, and DECLINE never is.
        EXPECT_EQ(CanDealAllAgreed(own), status.IsEmpty());
        const TTalkActionState other = Running(dkOther, true, status);
        EXPECT_FALSE(CanDealDecline(other));
        EXPECT_FALSE(CanDealAllAgreed(other));
    }
}

TEST(DealActionRules, NoDealActionWithoutARunningTalkOfOursWithNothingInFlight)
{
    TTalkActionState base = Running(dkOther, true, {ctWeAgreed});
    // The base allows TRANSMIT and REVOKE, so the falses below come from the single field each
    // case changes.
    ASSERT_TRUE(CanDealTransmit(base) && CanDealUnconfirm(base));
    TTalkActionState notConnected = base;
    notConnected.Connected = false;
    TTalkActionState ringing = base;
    ringing.State = tsCall;
    TTalkActionState finished = base;
    finished.State = tsIsFinished;
    TTalkActionState inFlight = base;
    inFlight.CanSendMsg = false;
    TTalkActionState noTalk = base;
    noTalk.HasTalk = false;
    for (const TTalkActionState& s : {notConnected, ringing, finished, inFlight, noTalk}) {
        for (bool word : {true, false}) {
            TTalkActionState t = s;
            t.HasWord = word;
            // CanInterrupt follows the word as in Running, so both holders of the word are checked
            // in each case.
            t.CanInterrupt = !word;
            EXPECT_FALSE(CanDealTransmit(t) || CanDealInterrupt(t) || CanDealDecline(t) || CanDealConfirm(t) ||
                         CanDealUnconfirm(t) || CanDealAllAgreed(t));
        }
    }
}

TEST(DealActionRules, RevokeNeedsNoWordConfirmNeedsItInterruptNeedsThePermission)
{
    TTalkActionState s = Running(dkOther, false, {});
    // CONFIRM needs the word.
    EXPECT_FALSE(CanDealConfirm(s));
    s.Confirmation = {ctWeAgreed};
    // REVOKE does not need the word: an agreement can be withdrawn while the counterparty speaks.
    EXPECT_TRUE(CanDealUnconfirm(s));
    // Interrupting rests on CanInterrupt alone, and the next line turns it off with the word still
    // theirs.
    EXPECT_TRUE(CanDealInterrupt(s));
    s.CanInterrupt = false; // the counterparty edits the ticket
    EXPECT_FALSE(CanDealInterrupt(s));
}

TEST(CompositeButtons, ShowTheMemberThatAppliesNow)
{
    struct Row {
        const char* what;
        TTalkActionState s;
        TConfirmMember confirm;
        TTransmitMember transmit;
    };
    // A disconnected snapshot, where nothing applies: the buttons fall back to their first
    // members, cmConfirm and tmTransmit.
    TTalkActionState idle = Running();
    idle.Connected = false;
    const Row rows[] = {
        {"fresh talk with the word", Running(), cmConfirm, tmTransmit},
        {"we confirmed", Running(dkOther, true, {ctWeAgreed}), cmUnconfirm, tmTransmit},
        {"their word", Running(dkOther, false), cmConfirm, tmInterrupt},
        {"broker pre-confirmed, decline open", Running(dkCpBroker, true, {ctTheyPreConfirm, ctCanDecline}),
         cmAllAgreed, tmDecline},
        {"we are the broker", Running(dkOwnBroker), cmAllAgreed, tmTransmit},
        {"we are the broker, both pre-confirmed", Running(dkOwnBroker, true, {ctWePreConfirm, ctTheyPreConfirm}),
         cmConfirm, tmTransmit},
        {"nothing applies", idle, cmConfirm, tmTransmit},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ConfirmGroupMember(r.s), r.confirm);
        EXPECT_EQ(TransmitGroupMember(r.s), r.transmit);
    }
}

TEST(TalkActionRules, ToolbarCommandsFollowTheSessionAndTheTalk)
{
    struct Row {
        const char* what;
        TTalkActionState s;
        bool contact, interrupt, transmit, abbr, end, print, bell, sendPhrase, discard;
    };
    // The counterparty holds the hard word, so the dealer may interrupt but not transmit or send a
    // phrase.
    TTalkActionState theirs = Running(dkOther, false);
    TTalkActionState soft = theirs;
    soft.HasTextWord = true; // a soft-word talk: typing without the word
    TTalkActionState focused = Running();
    focused.PhraseFocused = true;
    TTalkActionState editing = Running();
    editing.TicketIsChanging = true;
    TTalkActionState editingAgreed = editing;
    editingAgreed.Confirmation = {ctTheyAgreed};
    TTalkActionState inFlight = Running();
    inFlight.CanSendMsg = false;
    TTalkActionState ringing = Running();
    ringing.State = tsCall;
    TTalkActionState offline = Running();
    offline.Connected = false;
    TTalkActionState closing = Running();
    closing.Disconnecting = true;
    // A default snapshot that is only connected. Of the table's commands, only contact is allowed.
    TTalkActionState none;
    none.Connected = true;
    // A few rows to note. While disconnecting, transmit, end, bell and phrases stay open but
    // contact closes. When not connected, only printing is left. Discarding ticket changes needs
    // editing with no agreement from the counterparty.
    const Row rows[] = {
        {"our word", Running(), true, false, true, false, true, true, true, true, false},
        {"their word", theirs, true, true, false, false, true, true, true, false, false},
        {"soft word", soft, true, true, false, false, true, true, true, true, false},
        {"phrase focused", focused, true, false, true, true, true, true, true, true, false},
        {"editing the ticket", editing, true, false, true, false, true, true, true, true, true},
        {"editing, they agreed", editingAgreed, true, false, true, false, true, true, true, true, false},
        {"a command in flight", inFlight, true, false, false, false, true, true, false, false, false},
        {"ringing", ringing, true, false, false, false, true, true, false, false, false},
        {"not connected", offline, false, false, false, false, false, true, false, false, false},
        {"disconnecting", closing, false, false, true, false, true, true, true, true, false},
        {"no talk", none, true, false, false, false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(CanContact(r.s), r.contact);
        EXPECT_EQ(CanInterrupt(r.s), r.interrupt);
        EXPECT_EQ(CanTransmit(r.s), r.transmit);
        EXPECT_EQ(CanAbbr(r.s), r.abbr);
        EXPECT_EQ(CanEndTalk(r.s), r.end);
        EXPECT_EQ(CanPrintTalk(r.s), r.print);
        // Printing the talk and printing the ticket share one column: each row expects the same
        // answer for both.
        EXPECT_EQ(CanPrintTicket(r.s), r.print);
        EXPECT_EQ(CanBell(r.s), r.bell);
        EXPECT_EQ(CanSendPhrase(r.s), r.sendPhrase);
        EXPECT_EQ(CanDiscardTicketChanges(r.s), r.discard);
    }
    TTalkActionState s;
    // Accepting depends on IncomingCall alone: the default snapshot refuses, and the same snapshot
    // with the flag set accepts.
    EXPECT_FALSE(CanAccept(s));
    s.IncomingCall = true;
    EXPECT_TRUE(CanAccept(s));
}

TEST(TalkActionRules, EndMovesAnEndedTalkToTheBlotter)
{
    for (TTalkState state : {tsInit, tsCall, tsTalk, tsIsInterrupted, tsIsFinished, tsIsRejected, tsIsCancelled}) {
        TTalkActionState s = Running();
        s.State = state;
        // Only a ringing or running talk is hung up first. Every other state, tsInit included,
        // moves straight to the blotter.
        EXPECT_EQ(EndTalkMovesToBlotter(s), state != tsCall && state != tsTalk) << int(state);
    }
}

TEST(PhraseBoxRule, WritableWhileTheDealerMayTypeAndStillNegotiate)
{
    TTalkActionState soft = Running(dkOther, false);
    soft.HasTextWord = true;
    TTalkActionState inFlight = Running();
    inFlight.CanSendMsg = false;
    const struct {
        const char* what;
        TTalkActionState s;
        bool writable;
    } rows[] = {
        {"our word", Running(), true},
        {"hard word, theirs", Running(dkOther, false), false},
        {"soft word, theirs", soft, true},
        {"a command in flight", inFlight, true},
        {"they agreed, no broker", Running(dkOther, true, {ctTheyAgreed}), true},
        {"cp broker agreed", Running(dkCpBroker, true, {ctTheyAgreed}), false},
        {"cp broker, decline open", Running(dkCpBroker, true, {ctTheyPreConfirm, ctCanDecline}), false},
        {"own broker, both pre-confirmed", Running(dkOwnBroker, true, {ctWePreConfirm, ctTheyPreConfirm}), false},
        {"own broker, one pre-confirmed", Running(dkOwnBroker, true, {ctWePreConfirm}), true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PhraseWritable(r.s), r.writable) << r.what;
}

TEST(SendTalkCommand, SendsOnlyWhatTheTalkAllows)
{
    const struct {
        const char* what;
        TTalkActionState s;
        TChatTextType kind;
        bool preConfirm;
        bool send, saveTicket, ticketAsPhrase;
    } rows[] = {
        {"word", Running(), sifGiveWord, false, true, true, false},
        {"word without it", Running(dkOther, false), sifGiveWord, false, false, false, false},
        {"confirm", Running(), sifConfirm, false, true, true, false},
        {"confirm without the word", Running(dkOther, false), sifConfirm, false, false, false, false},
        {"pre-confirm as broker", Running(dkOwnBroker), sifGiveWord, true, true, true, true},
        {"pre-confirm not broker", Running(dkCpBroker), sifGiveWord, true, true, true, false},
        {"revoke", Running(dkOther, false, {ctWeAgreed}), sifUnconfirm, false, true, false, false},
        {"revoke, nothing agreed", Running(), sifUnconfirm, false, false, false, false},
        {"text", Running(), sifTextMessage, false, true, false, false},
        {"text, hard word theirs", Running(dkOther, false), sifTextMessage, false, false, false, false},
        {"bell without the word", Running(dkOther, false), sifBell, false, true, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const TSendPlan plan = SendTalkCommandPlan(r.s, r.kind, r.preConfirm);
        EXPECT_EQ(plan.Send, r.send);
        EXPECT_EQ(plan.SaveTicket, r.saveTicket);
        EXPECT_EQ(plan.TicketAsPhrase, r.ticketAsPhrase);
    }
    TTalkActionState inFlight = Running();
    inFlight.CanSendMsg = false;
    TTalkActionState none;
    // With nothing sendable, or with a default snapshot, no kind of command goes out.
    for (TChatTextType kind : {sifTextMessage, sifGiveWord, sifConfirm, sifUnconfirm, sifBell}) {
        EXPECT_FALSE(SendTalkCommandPlan(inFlight, kind, false).Send) << int(kind);
        EXPECT_FALSE(SendTalkCommandPlan(none, kind, false).Send) << int(kind);
    }
}

TEST(ConfirmEndTalk, AsksWhenTheyConfirmedOrTheTicketIsEdited)
{
    TTalkActionState s = Running();
    EXPECT_EQ(EndTalkQuestion(s), eqNone);
    s.TicketEdited = true;
    // An edited ticket in a running talk makes ending it ask first.
    EXPECT_EQ(EndTalkQuestion(s), eqChangedTicket);
    s.State = tsCall;
    // The edit is not asked about while the talk only rings.
    EXPECT_EQ(EndTalkQuestion(s), eqNone);
    s.Confirmation = {ctTheyAgreed};
    // A half-made agreement, where they agreed and we did not, is asked about even here, with the
    // state still tsCall.
    EXPECT_EQ(EndTalkQuestion(s), eqSemiConfirmed);
    s.Confirmation = {ctTheyAgreed, ctWeAgreed};
    // Once both sides agreed, nothing is asked.
    EXPECT_EQ(EndTalkQuestion(s), eqNone);
    // The questions map to i18n keys. eqNone has an empty key, so no question is shown.
    EXPECT_EQ(EndTalkQuestionKey(eqSemiConfirmed), "InterruptSemiConfirmed");
    EXPECT_EQ(EndTalkQuestionKey(eqChangedTicket), "InterruptChangedTicket");
    EXPECT_EQ(EndTalkQuestionKey(eqNone), "");
}

TEST(FlushTicket, SavesTheTicketOnlyWhileTheDealerMayChangeIt)
{
    EXPECT_TRUE(FlushSavesTicket(Running()));
    EXPECT_FALSE(FlushSavesTicket(Running(dkOther, false)));
    EXPECT_FALSE(FlushSavesTicket(Running(dkOther, true, {ctWeAgreed})));
    EXPECT_FALSE(FlushSavesTicket(Running(dkOther, true, {ctTheyAgreed})));
    // A pre-confirmation from the counterparty alone still leaves the ticket the dealer's to
    // change, unlike either agreement.
    EXPECT_TRUE(FlushSavesTicket(Running(dkOther, true, {ctTheyPreConfirm})));
    TTalkActionState ended = Running();
    ended.State = tsIsFinished;
    EXPECT_FALSE(FlushSavesTicket(ended));
}

TEST(CheckDealConfirmation, MismatchFirstThenTheQuestions)
{
    const struct {
        const char* what;
        CS status;
        bool final, matches, filled;
        TConfirmCheck expected;
        bool matchesAsked;
    } rows[] = {
        {"they agreed, differs", {ctTheyAgreed}, false, false, true, ccMismatch, true},
        {"they agreed, differs, unfinished", {ctTheyAgreed}, true, false, false, ccMismatch, true},
        {"they agreed, same", {ctTheyAgreed}, false, true, true, ccAskConfirm, true},
        {"they agreed, same, final", {ctTheyAgreed}, true, true, true, ccYes, true},
        {"first to confirm", {}, false, false, true, ccAskConfirm, false},
        {"first, unfinished", {}, false, true, false, ccAskUnfinished, false},
        {"final, unfinished", {ctWePreConfirm, ctTheyPreConfirm}, true, true, false, ccAskUnfinished, false},
        {"final", {ctWePreConfirm, ctTheyPreConfirm}, true, true, true, ccYes, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        bool asked = false;
        // The match callback records whether it was asked, so rows can check that a costly
        // comparison runs only when needed.
        const TConfirmCheck check = CheckDealConfirmation(Running(dkOther, true, r.status), r.final, [&] {
            asked = true;
            return r.matches;
        }, r.filled);
        EXPECT_EQ(check, r.expected);
        EXPECT_EQ(asked, r.matchesAsked);
    }
    EXPECT_EQ(ConfirmQuestionKey(ccAskUnfinished), "ConfirmUnfinishedTicketReq");
    EXPECT_EQ(ConfirmQuestionKey(ccAskConfirm), "ConfirmTicketReq");
    EXPECT_TRUE(ConfirmQuestionKey(ccYes).isEmpty() && ConfirmQuestionKey(ccMismatch).isEmpty());
    // As its own broker, both pre-confirmations make a confirmation final. The counterparty's
    // alone does not.
    EXPECT_TRUE(FinalConfirmation(Running(dkOwnBroker, true, {ctWePreConfirm, ctTheyPreConfirm, ctCanDecline})));
    EXPECT_FALSE(FinalConfirmation(Running(dkOwnBroker, true, {ctTheyPreConfirm, ctCanDecline})));
}

TEST(TicketMismatch, OneLinePerItemInItemOrder)
{
    TKoviChatTicket ticket(false);
    ticket.SetDealType(dtFX);
    ticket.SetPrevDealType(dtFX);
    // written out of order: the list follows the items, not the edits
    ticket.SetOldValue(tiRate, "92.5");
    ticket.SetItemValue(tiRate, "92.55");
    ticket.SetOldValue(tiSum1, "1000000");
    ticket.SetItemValue(tiSum1, "2000000");
    ticket.SetOldValue(tiCom1, "");
    // The % and %1 in the value stay literal in the text below, so the value is not put through a
    // placeholder substitution.
    ticket.SetItemValue(tiCom1, "100% sure %1");
    const TTicketItems items = {tiCom1, tiRate, tiSum1};
    EXPECT_EQ(TicketMismatchList(ticket, items),
              "SUM1: 1000000 -> 2000000\r\nRATE: 92.5 -> 92.55\r\nCOMM1:  -> 100% sure %1\r\n");
    const QString text = TicketMismatchText(ticket, items);
    EXPECT_TRUE(text.startsWith("You ticket differs from the counterparty's one:\r\nSUM1: 1000000 -> 2000000\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("COMM1:  -> 100% sure %1\r\n\r\nAsk your conterparty")) << text.toStdString();
    // No items give an empty list, with no trailing line break.
    EXPECT_EQ(TicketMismatchList(ticket, {}), "");
}

TEST(TalkActionState, ReadFromTheManagerAndTheTalk)
{
    TTalkFixture f;
    // Without a talk, the snapshot has no talk, whatever the manager holds.
    EXPECT_FALSE(MakeTalkActionState(f.Manager, nullptr).HasTalk);

    auto talk = f.Talk(dOutgoing, dtFXSwap, "KOVI CURR");
    TTalkActionState s = MakeTalkActionState(f.Manager, talk.get());
    EXPECT_TRUE(s.HasTalk);
    // The fixture's manager reports no connection, so Connected is false, although the talk itself
    // is running with the word.
    EXPECT_FALSE(s.Connected);
    EXPECT_EQ(s.State, tsTalk);
    EXPECT_TRUE(s.HasWord && s.HasTextWord && s.CanSendMsg && s.FxDeal && s.CpBroker && s.TicketEdited);
    EXPECT_FALSE(s.OwnBroker || s.CanInterrupt || s.TicketIsChanging);
    EXPECT_EQ(DealKind(s), dkCpBroker);

    TKoviChatFirm* broker = f.Manager.FindOrAddFirm("OWN", "KOVI CURR", "");
    talk->SetThisParty(broker, f.Manager.ThisUserID(), "", "");
    talk->SetHasWordField(false);
    talk->SetConfirmationStatus({ctTheyPreConfirm});
    talk->Ticket()->SetDealType(dtRepo);
    s = MakeTalkActionState(f.Manager, talk.get());
    // The talk's own party is now a KOVI CURR firm, which reads as OwnBroker. Losing the word
    // opens interrupting.
    EXPECT_TRUE(s.OwnBroker && s.CanInterrupt);
    EXPECT_FALSE(s.HasWord || s.FxDeal);
    EXPECT_EQ(s.Confirmation, CS{ctTheyPreConfirm});
    // A repo is no FX deal, so DealKind gives dkOther even though OwnBroker is set.
    EXPECT_EQ(DealKind(s), dkOther);
}

} // namespace
