/*
 * Creates the talk toolbar and talk-row actions, keeps them in one list for lookup by object name,
 * and sets their enabled states from talk_rules over a single TTalkCommands state. Effects act
 * through three collaborators: TTalkCommands for sending and confirmations, ITalkWindow for the
 * current talk and ticket, ITalkToolbarWindow for what only the window has. CONFIRM has no effect
 * of its own and runs TDealActions::Confirm, so the toolbar and the deal panel share one rule and
 * one question.
 */
#include "ui/actions_talk.h"

#include "core/manager.h"
#include "i18n/localize.h"
#include "ui/actions_deal.h"

#include <QAction>

#include <algorithm>

using namespace talk_rules;

TTalkActions::TTalkActions(ITalkWindow& aWindow, ITalkToolbarWindow& aToolbar, TTalkCommands& aCommands,
                           TDealActions& aDeal, QObject* parent)
    : QObject(parent), fWindow(aWindow), fToolbar(aToolbar), fCommands(aCommands), fDeal(aDeal)
{
    // Captions are the English texts; the window's translation walk replaces them by object name.
    fContact = Make("ContactAction", QStringLiteral("CONTACT"), &TTalkActions::Contact);
    fInterrupt = Make("InterruptAction", QStringLiteral("INTERRUPT"), &TTalkActions::Interrupt);
    fTransmit = Make("TransmitAction", QStringLiteral("TRANSMIT"), &TTalkActions::Transmit);
    // A null effect leaves the action unconnected in Make; the deal actions' Confirm is connected
    // instead, and Update() enables it by the same CanDealConfirm rule.
    fConfirm = Make("ConfirmAction", QStringLiteral("CONFIRM"), nullptr);
    connect(fConfirm, &QAction::triggered, &fDeal, &TDealActions::Confirm);
    fAbbr = Make("AbbrAction", QStringLiteral("ABBR"), &TTalkActions::Abbr);
    fAbbr->setCheckable(true);
    fEndTalk = Make("EndTalkAction", QStringLiteral("END"), &TTalkActions::EndTalk);
    fPrintTalk = Make("PrintTalkAction", QStringLiteral("PRINT"), &TTalkActions::PrintTicket);
    fBell = Make("BellAction", QStringLiteral("BELL"), &TTalkActions::Bell);
    fAccept = Make("AcceptAction", QStringLiteral("ACCEPT"), &TTalkActions::Accept);
    fStopTalk = Make("StopTalkAction", QStringLiteral("Hang Up"), &TTalkActions::StopRowTalk);
    fAcceptCall = Make("AcceptCallAction", QStringLiteral("Answer"), &TTalkActions::AcceptRowCall);
    fSendPhrase = Make("SendPhraseAction", QStringLiteral("Send phrase"), &TTalkActions::SendPhrase);
    fPrintTicket = Make("PrintTicketAction", QStringLiteral("Print Ticket"), &TTalkActions::PrintTicket);
    fPrintTicket->setToolTip(QStringLiteral("Print negotiation ticket"));
    fDiscard = Make("DiscardTicketChangesAction", QStringLiteral("Discard changes"),
                    &TTalkActions::DiscardTicketChanges);
    fDiscard->setToolTip(QStringLiteral("Discard all ticket changes since last transmittion"));
    Update();
}

QAction* TTalkActions::Make(const char* aName, const QString& aCaption, void (TTalkActions::*aEffect)())
{
    auto* action = new QAction(aCaption, this);
    action->setObjectName(QString::fromLatin1(aName));
    if (aEffect)
        connect(action, &QAction::triggered, this, aEffect);
    // Every action made here is listed, so Action() finds it by object name; a name not made here
    // gives null.
    fActions.append(action);
    return action;
}

QAction* TTalkActions::Action(const QString& aName) const
{
    for (QAction* action : fActions)
        if (action->objectName() == aName)
            return action;
    return nullptr;
}

void TTalkActions::Update()
{
    const TTalkActionState s = fCommands.State();
    fContact->setEnabled(CanContact(s));
    fInterrupt->setEnabled(CanInterrupt(s));
    fTransmit->setEnabled(CanTransmit(s));
    fConfirm->setEnabled(CanDealConfirm(s));
    fAbbr->setEnabled(CanAbbr(s));
    fAbbr->setChecked(AbbrChecked(s));
    fEndTalk->setEnabled(CanEndTalk(s));
    fPrintTalk->setEnabled(CanPrintTalk(s));
    fBell->setEnabled(CanBell(s));
    const bool accept = CanAccept(s);
    fAccept->setEnabled(accept);
    // When ACCEPT becomes unavailable while the command line's accept command is running, the
    // command line is stopped so it cannot finish an accept the rules no longer allow.
    if (!accept && fToolbar.AcceptCommandActive())
        fToolbar.DisableCommandLine();
    fSendPhrase->setEnabled(CanSendPhrase(s));
    fPrintTicket->setEnabled(CanPrintTicket(s));
    fDiscard->setEnabled(CanDiscardTicketChanges(s));
}

void TTalkActions::Contact()
{
    if (CanContact(fCommands.State()))
        fToolbar.Contact();
}

void TTalkActions::Interrupt()
{
    if (!CanInterrupt(fCommands.State()))
        return;
    if (TKoviChatManager* manager = fWindow.ChatManager())
        manager->Interrupt(fWindow.CurrentTalk());
}

void TTalkActions::Transmit()
{
    if (CanTransmit(fCommands.State()))
        fCommands.SendTalkCommand(sifGiveWord);
}

void TTalkActions::Abbr()
{
    const TTalkActionState s = fCommands.State();
    fAbbr->setChecked(AbbrChecked(s)); // the mode follows the controller, not the click
    // F12 is passed on only when connected, in a talk and with the phrase box focused.
    if (s.Connected && Talking(s) && s.PhraseFocused)
        fToolbar.PassAbbrKey();
}

void TTalkActions::EndTalk()
{
    const TTalkActionState s = fCommands.State();
    TKoviChatTalk* talk = fWindow.CurrentTalk();
    TKoviChatManager* manager = fWindow.ChatManager();
    if (!CanEndTalk(s) || !talk || !manager)
        return;
    // A talk that is neither ringing nor running goes to the blotter without any question.
    if (EndTalkMovesToBlotter(s)) {
        fToolbar.MoveToBlotter(talk);
        return;
    }
    // The ticket is saved before the confirmation box, and number and call id are noted so the
    // talk is stopped only if StillCurrent still matches them after the box.
    fWindow.SaveTicketQuietly();
    const int32_t intNum = talk->IntNum();
    const int32_t callID = talk->CallID();
    if (fCommands.ConfirmEndTalk(talk) && fCommands.StillCurrent(talk, intNum, callID))
        manager->StopTalk(talk, true);
}

void TTalkActions::PrintTicket()
{
    if (!CanPrintTicket(fCommands.State()))
        return;
    fCommands.FlushTicket();
    fToolbar.ShowPrintPreview();
}

void TTalkActions::Bell()
{
    if (CanBell(fCommands.State()))
        fCommands.SendTalkCommand(sifBell);
}

void TTalkActions::Accept()
{
    // A second ACCEPT while the accept command runs does nothing, so the command is not restarted.
    if (CanAccept(fCommands.State()) && !fToolbar.AcceptCommandActive())
        fToolbar.StartAcceptCommand();
}

void TTalkActions::StopRowTalk()
{
    TKoviChatTalk* talk = fToolbar.FocusedTalk();
    TKoviChatManager* manager = fWindow.ChatManager();
    // Only the user's own talk in the focused row can be hung up; unlike the toolbar effects this
    // one reads the talks view, not the current talk.
    if (!talk || !manager || !talk->IsMyTalk())
        return;
    const int32_t intNum = talk->IntNum();
    const int32_t callID = talk->CallID();
    if (!fCommands.ConfirmEndTalk(talk))
        return;
    // the box ran an event loop: the row's talk must still be that talk and still running
    const auto& talks = manager->ActiveTalks();
    // Membership in ActiveTalks is tested by pointer first, and && stops there, so a talk no
    // longer in the list is not read below.
    const bool alive = std::any_of(talks.begin(), talks.end(), [talk](const auto& t) { return t.get() == talk; });
    if (alive && fToolbar.FocusedTalk() == talk && talk->IntNum() == intNum && talk->CallID() == callID)
        manager->StopTalk(talk, true);
}

void TTalkActions::AcceptRowCall()
{
    TKoviChatTalk* talk = fToolbar.FocusedTalk();
    // Answer has no rule check: any focused talk is passed to AcceptTalk while a manager exists.
    if (TKoviChatManager* manager = fWindow.ChatManager(); talk && manager)
        manager->AcceptTalk(talk);
}

void TTalkActions::SendPhrase()
{
    if (CanSendPhrase(fCommands.State()))
        fCommands.SendTalkCommand(sifTextMessage);
}

void TTalkActions::DiscardTicketChanges()
{
    TKoviChatTalk* talk = fWindow.CurrentTalk();
    if (!CanDiscardTicketChanges(fCommands.State()) || !talk)
        return;
    const int32_t intNum = talk->IntNum();
    const int32_t callID = talk->CallID();
    // The rule and StillCurrent are checked again after the answer, since the box lets the talk
    // change before the discard.
    if (!fWindow.AskYesNo(GetConst(QStringLiteral("DiscardTicketChanges"))))
        return;
    if (fCommands.StillCurrent(talk, intNum, callID) && CanDiscardTicketChanges(fCommands.State()))
        fWindow.DiscardTicketChanges();
}
