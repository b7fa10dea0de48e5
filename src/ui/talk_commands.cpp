/*
 * Carries out the talk and deal commands on the window's current talk. Each command takes a
 * TTalkActionState snapshot, asks the matching talk_rules function what to do, and acts through
 * ITalkWindow. CheckDealConfirmation is the path with a modal question in the middle; after a yes
 * it checks again that the talk is the same one, the asked terms have not moved, and the
 * counterparty still matches.
 */
#include "ui/talk_commands.h"

#include "core/manager.h"
#include "i18n/localize.h"
#include "protocol/ansi.h"
#include "ticket/ticket.h"

#include <algorithm>

TTalkActionState TTalkCommands::StateOf(const TKoviChatTalk* aTalk) const
{
    TKoviChatManager* manager = fWindow.ChatManager();
    // Without a manager the rule state is default-built, but phrase focus and abbreviation mode
    // still come from the window.
    TTalkActionState s = manager ? MakeTalkActionState(*manager, aTalk) : TTalkActionState{};
    s.PhraseFocused = fWindow.PhraseFocused();
    s.AbbrMode = fWindow.AbbrMode();
    return s;
}

TTalkActionState TTalkCommands::State() const
{
    return StateOf(fWindow.CurrentTalk());
}

bool TTalkCommands::StillCurrent(const TKoviChatTalk* aTalk, int32_t aIntNum, int32_t aCallID) const
{
    TKoviChatManager* manager = fWindow.ChatManager();
    if (!manager || !aTalk || fWindow.CurrentTalk() != aTalk)
        return false;
    const auto& talks = manager->ActiveTalks();
    // Equal pointers are not enough. The talk must still be among the manager's active talks and
    // keep the IntNum and CallID read before the box, so a different talk at the same address
    // fails.
    const bool alive = std::any_of(talks.begin(), talks.end(), [aTalk](const auto& t) { return t.get() == aTalk; });
    return alive && aTalk->IntNum() == aIntNum && aTalk->CallID() == aCallID;
}

bool TTalkCommands::SendTalkCommand(TChatTextType aKind, bool aPreConfirm)
{
    TKoviChatTalk* talk = fWindow.CurrentTalk();
    TKoviChatManager* manager = fWindow.ChatManager();
    // The plan comes from State() before the null checks, so a refused plan returns false with
    // nothing saved or changed.
    const talk_rules::TSendPlan plan = talk_rules::SendTalkCommandPlan(State(), aKind, aPreConfirm);
    if (!plan.Send || !talk || !manager)
        return false;
    // Saving and replacing the phrase come before the text is read, so a ticket put into the box
    // as a phrase is the text that gets checked and sent.
    if (plan.SaveTicket)
        fWindow.SaveTicketQuietly();
    if (plan.TicketAsPhrase && talk->Ticket())
        fWindow.SetPhraseText(fWindow.TicketAsText(*talk->Ticket()));
    const QString text = fWindow.PhraseText();
    // For any other kind, characters returned by ansi::Unencodable stop the send. The phrase stays
    // in the box and the talk's not-sent text is left unchanged.
    const QString unsendable = aKind == sifBell ? QString() : ansi::Unencodable(text); // a bell carries no text
    if (!unsendable.isEmpty()) {
        fWindow.ShowUnsendable(unsendable);
        return false;
    }
    talk->SetNotSentText(text);
    return manager->SendChatText(talk, aKind);
}

bool TTalkCommands::ConfirmEndTalk(TKoviChatTalk* aTalk)
{
    const QString key = talk_rules::EndTalkQuestionKey(talk_rules::EndTalkQuestion(StateOf(aTalk)));
    // An empty key means this state asks no question, so the talk may end at once.
    return key.isEmpty() || fWindow.AskYesNo(GetConst(key));
}

bool TTalkCommands::CheckDealConfirmation(bool aFinal)
{
    TKoviChatTalk* talk = fWindow.CurrentTalk();
    if (!talk)
        return false;
    TTicketItems mismatched;
    // The counterparty match is passed as a callable, so the rule decides whether to run it;
    // mismatched is filled only when it runs.
    const talk_rules::TConfirmCheck check = talk_rules::CheckDealConfirmation(
        State(), aFinal, [&] { return fWindow.MatchesCounterparty(mismatched); },
        fWindow.AllSignificantFieldsAreFilled());
    if (check == talk_rules::ccMismatch) {
        if (talk->Ticket())
            fWindow.ShowWarning(GetConst(QStringLiteral("ConfirmCaptionMismatch")),
                                TicketMismatchText(*talk->Ticket(), mismatched));
        return false;
    }
    const QString question = talk_rules::ConfirmQuestionKey(check);
    if (question.isEmpty())
        return true;
    // Read before the box, so StillCurrent can tell afterwards whether this is still the same
    // talk.
    const int32_t intNum = talk->IntNum();
    const int32_t callID = talk->CallID();
    // The terms the dealer is asked about; the counterparty may take the word and move them
    // while the box is open.
    TKoviChatTicket asked(false);
    // A separate ticket holding the terms as they stood when the question was asked.
    asked.Assign(talk->Ticket(), true);
    if (!fWindow.AskYesNo(GetConst(question)))
        return false;
    // The checks short-circuit, so each runs only after the earlier ones pass, and at most one
    // warning is shown.
    return StillCurrent(talk, intNum, callID) && Unmoved(asked) && StillMatches();
}

bool TTalkCommands::Unmoved(const TKoviChatTicket& aAsked)
{
    // CurrentTalk is non-null here because StillCurrent has already passed.
    const TKoviChatTicket* now = fWindow.CurrentTalk()->Ticket();
    if (!now)
        return true;
    TKoviChatTicket moved(false);
    moved.Assign(now, true);
    // The current ticket takes the asked deal type, side and negotiated item values as its old
    // values, so its changed items are measured against what the dealer agreed to.
    moved.SetPrevDealType(aAsked.DealType());
    moved.SetPrevSellBuy(aAsked.SellBuy());
    for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i)
        moved.SetOldValue(TTicketItem(i), aAsked.ItemValue(TTicketItem(i)));
    const TTicketItems changed = moved.GetChangedItems();
    if (changed.IsEmpty())
        return true;
    fWindow.ShowWarning(GetConst(QStringLiteral("ConfirmCaptionMismatch")), TicketMismatchText(moved, changed));
    return false;
}

bool TTalkCommands::StillMatches()
{
    TKoviChatTalk* talk = fWindow.CurrentTalk();
    // Without ctTheyAgreed in the confirmation status, nothing of theirs is checked again and the
    // answer is yes.
    if (!talk || !talk->ConfirmationStatus().Contains(ctTheyAgreed))
        return true;
    TTicketItems mismatched;
    if (fWindow.MatchesCounterparty(mismatched))
        return true;
    if (talk->Ticket())
        fWindow.ShowWarning(GetConst(QStringLiteral("ConfirmCaptionMismatch")),
                            TicketMismatchText(*talk->Ticket(), mismatched));
    return false;
}

void TTalkCommands::FlushTicket()
{
    // The rule chooses between saving the whole ticket and saving only the private comment.
    if (talk_rules::FlushSavesTicket(State()))
        fWindow.SaveTicketQuietly();
    else
        fWindow.SavePrivateComment();
}
