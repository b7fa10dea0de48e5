/*
 * Creates the six deal actions and two composite actions that group them three apiece. Update()
 * sets each action's enabled state from the talk_rules functions over one TTalkCommands state,
 * then lets each composite refresh from its members. Each effect checks its rule against a fresh
 * state; those that ask a question first note the talk's number and call id, and after the answer
 * send only if TTalkCommands::StillCurrent accepts that talk and those values and the rule still
 * holds.
 */
#include "ui/actions_deal.h"

#include "core/manager.h"
#include "i18n/localize.h"
#include "ui/composite_action.h"

#include <QAction>

using namespace talk_rules;

TDealActions::TDealActions(ITalkWindow& aWindow, TTalkCommands& aCommands, QObject* parent)
    : QObject(parent), fWindow(aWindow), fCommands(aCommands)
{
    // Captions are the English texts; the window's translation walk replaces them by object name.
    fTransmit = Make("DealTransmitAction", QStringLiteral("Transmit"));
    fInterrupt = Make("DealInterruptAction", QStringLiteral("Interrupt"));
    fDecline = Make("DealDeclineAction", QStringLiteral("DECLINE"));
    fConfirm = Make("DealConfirmAction", QStringLiteral("CONFIRM DEAL"));
    fUnconfirm = Make("DealUnconfirmAction", QStringLiteral("REVOKE"));
    fAllAgreed = Make("DealAllAgreedAction", QStringLiteral("ALL AGREED"));
    connect(fTransmit, &QAction::triggered, this, &TDealActions::Transmit);
    connect(fInterrupt, &QAction::triggered, this, &TDealActions::Interrupt);
    connect(fDecline, &QAction::triggered, this, &TDealActions::Decline);
    connect(fConfirm, &QAction::triggered, this, &TDealActions::Confirm);
    connect(fUnconfirm, &QAction::triggered, this, &TDealActions::Unconfirm);
    connect(fAllAgreed, &QAction::triggered, this, &TDealActions::AllAgreed);

    fConfirmGroup = new TCompositeAction(this);
    fConfirmGroup->setObjectName(QStringLiteral("DealConfirmGroupAction"));
    fConfirmGroup->SetMembers({fConfirm, fUnconfirm, fAllAgreed});
    fTransmitGroup = new TCompositeAction(this);
    fTransmitGroup->setObjectName(QStringLiteral("DealTransmitGroupAction"));
    fTransmitGroup->SetMembers({fTransmit, fInterrupt, fDecline});
    Update();
}

QAction* TDealActions::Make(const char* aName, const QString& aCaption)
{
    auto* action = new QAction(aCaption, this);
    action->setObjectName(QString::fromLatin1(aName));
    return action;
}

void TDealActions::Update()
{
    const TTalkActionState s = fCommands.State();
    fTransmit->setEnabled(CanDealTransmit(s));
    fInterrupt->setEnabled(CanDealInterrupt(s));
    fDecline->setEnabled(CanDealDecline(s));
    fWindow.SetTicketEnabled();
    fConfirm->setEnabled(CanDealConfirm(s));
    fUnconfirm->setEnabled(CanDealUnconfirm(s));
    fAllAgreed->setEnabled(CanDealAllAgreed(s));
    // The groups refresh after their members' enabled states are set, since they choose what to
    // show from those states.
    fConfirmGroup->Update();
    fTransmitGroup->Update();
}

void TDealActions::Transmit()
{
    if (CanDealTransmit(fCommands.State()))
        fCommands.SendTalkCommand(sifGiveWord);
}

void TDealActions::Interrupt()
{
    if (!CanDealInterrupt(fCommands.State()))
        return;
    if (TKoviChatManager* manager = fWindow.ChatManager())
        manager->Interrupt(fWindow.CurrentTalk());
}

void TDealActions::Decline()
{
    if (!CanDealDecline(fCommands.State()))
        return;
    fWindow.SetPhraseText(QStringLiteral("DECLINE"));
    fCommands.SendTalkCommand(sifTextMessage);
}

void TDealActions::Confirm()
{
    const TTalkActionState s = fCommands.State();
    TKoviChatTalk* talk = fWindow.CurrentTalk();
    if (!CanDealConfirm(s) || !talk)
        return;
    // Number and call id are taken before the question so StillCurrent can tell afterwards whether
    // the talk changed while the box was open; the final-confirmation flag comes from the state
    // read before the box.
    const int32_t intNum = talk->IntNum();
    const int32_t callID = talk->CallID();
    if (!fCommands.CheckDealConfirmation(FinalConfirmation(s)))
        return;
    // The state is read again here, since the answer may come after the talk's state has moved on.
    if (fCommands.StillCurrent(talk, intNum, callID) && CanDealConfirm(fCommands.State()))
        fCommands.SendTalkCommand(sifConfirm);
}

void TDealActions::Unconfirm()
{
    TKoviChatTalk* talk = fWindow.CurrentTalk();
    if (!CanDealUnconfirm(fCommands.State()) || !talk)
        return;
    const int32_t intNum = talk->IntNum();
    const int32_t callID = talk->CallID();
    // The question runs before anything is sent; a No answer leaves the talk untouched.
    if (!fWindow.AskYesNo(GetConst(QStringLiteral("UnconfirmTicketReq"))))
        return;
    if (fCommands.StillCurrent(talk, intNum, callID) && CanDealUnconfirm(fCommands.State()))
        fCommands.SendTalkCommand(sifUnconfirm);
}

void TDealActions::AllAgreed()
{
    TKoviChatTalk* talk = fWindow.CurrentTalk();
    if (!CanDealAllAgreed(fCommands.State()) || !talk)
        return;
    const int32_t intNum = talk->IntNum();
    const int32_t callID = talk->CallID();
    if (!fCommands.CheckDealConfirmation(false))
        return;
    // This state, read after the box, decides both the rule check and which branch below is taken.
    const TTalkActionState s = fCommands.State();
    if (!fCommands.StillCurrent(talk, intNum, callID) || !CanDealAllAgreed(s))
        return;
    // With OwnBroker the give-word command goes out with its extra flag set; otherwise ALL AGREED
    // is put in the phrase text and an ordinary give-word follows.
    if (s.OwnBroker) {
        fCommands.SendTalkCommand(sifGiveWord, true);
    } else {
        fWindow.SetPhraseText(QStringLiteral("ALL AGREED"));
        fCommands.SendTalkCommand(sifGiveWord);
    }
}
