#pragma once
// What the talk and deal commands do with the current talk: send a talk command with the phrase
// box's text, ask before a talk ends, check a confirmation against the counterparty's ticket, and
// flush the ticket's pending edits. The decisions are the rules of core/talk_action_rules.h; this
// class carries them out through the window (ITalkWindow), which owns the phrase box, the ticket
// panel and the boxes.
//
// A question box runs an event loop, and the talk may end or change inside it: after every box the
// talk is looked up again and the rule asked again, and a changed answer sends nothing.

#include "core/talk_action_rules.h"
#include "ticket/ticket_codes.h"

#include <QString>

class TKoviChatManager;
class TKoviChatTalk;
class TKoviChatTicket;

class ITalkWindow {
public:
    virtual ~ITalkWindow() = default;

    virtual TKoviChatManager* ChatManager() = 0;
    virtual TKoviChatTalk* CurrentTalk() = 0;
    virtual bool PhraseFocused() = 0;
    virtual bool AbbrMode() = 0;
    virtual QString PhraseText() = 0;
    virtual void SetPhraseText(const QString& aText) = 0;

    // The ticket panel's frame, editing the current talk's ticket.
    virtual void SaveTicketQuietly() = 0;
    virtual bool MatchesCounterparty(TTicketItems& aMismatched) = 0;
    virtual bool AllSignificantFieldsAreFilled() = 0;
    virtual void DiscardTicketChanges() = 0;
    virtual void SetTicketEnabled() = 0;
    virtual void SavePrivateComment() = 0;
    // The ticket as a dealing text ("I BUY 1M USD AG RUB AT ...").
    virtual QString TicketAsText(const TKoviChatTicket& aTicket) = 0;

    // Modal boxes.
    virtual bool AskYesNo(const QString& aText) = 0;
    virtual void ShowWarning(const QString& aTitle, const QString& aText) = 0;
    // The phrase holds characters the wire's code page lacks (each once); it stays in the box.
    virtual void ShowUnsendable(const QString& aCharacters) = 0;
};

class TTalkCommands {
public:
    explicit TTalkCommands(ITalkWindow& aWindow) : fWindow(aWindow) {}

    // The rules' snapshot of the current talk and the window.
    TTalkActionState State() const;
    TTalkActionState StateOf(const TKoviChatTalk* aTalk) const;

    // False when nothing was sent. A phrase with characters the wire's code page lacks is not sent
    // (they would arrive as "?"): the window says which, and the text stays in the box.
    bool SendTalkCommand(TChatTextType aKind, bool aPreConfirm = false);
    // Yes when the talk may end now, after the question its state asks for.
    bool ConfirmEndTalk(TKoviChatTalk* aTalk);
    // Yes when the deal may be confirmed; a ticket that differs from the counterparty's is shown
    // item by item and never confirmed.
    bool CheckDealConfirmation(bool aFinal);
    void FlushTicket();

    // The talk is still the current one and still running in the manager (after a box).
    bool StillCurrent(const TKoviChatTalk* aTalk, int32_t aIntNum, int32_t aCallID) const;

private:
    // After a yes: the terms are still those the dealer was asked about; else the items that
    // moved are shown ("RATE: 92.5 -> 92.6") and nothing is confirmed.
    bool Unmoved(const TKoviChatTicket& aAsked);
    // After a yes: the counterparty may have changed the ticket while the box was open.
    bool StillMatches();

    ITalkWindow& fWindow;
};
