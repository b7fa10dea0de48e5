#include "ui/ticket_dialog_runner.h"

#include "diag/error.h"
#include "i18n/localize.h"
#include "ticket/dialog_edit_ticket.h"
#include "ui/form_main_events.h"

#include <QWidget>

TTicketDialogRunner::TTicketDialogRunner(QWidget* aWindow, TKoviChatManager* aManager, IMainWindowHost* aHost)
    : QObject(aWindow)
    , fWindow(aWindow)
    , fManager(aManager)
    , fHost(aHost)
{
}

void TTicketDialogRunner::PostForTalk(TKoviChatTalk* aTalk)
{
    QPointer<TTicketDialogRunner> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, aTalk] {
            if (!self)
                return;
            TKoviChatTalk* talk = self->fManager ? self->fManager->HeldTalk(aTalk) : nullptr;
            if (!talk)
                return;
            if (self->Busy()) { // another talk's dialog came first: this offer waits for the next activation
                talk->SetProposeTrade(true);
                return;
            }
            if (talk->CapturedTrades().empty())
                self->ShowTicketDialog(nullptr, talk, nullptr);
            else
                self->ShowTicketDialog(nullptr, nullptr, talk->CapturedTrades().front());
        },
        Qt::QueuedConnection);
}

void TTicketDialogRunner::ShowTicketDialog(const TKoviChatTicket* aCopy, TKoviChatTalk* aTalk,
                                           TKoviChatTrade* aTrade)
{
    if (!fManager || Busy())
        return;
    QPointer<TEditTicketDlg> dialog = new TEditTicketDlg(fWindow, fManager);
    fDialog = dialog;
    if (aCopy) {
        // a new trade with the same terms and counterparty
        dialog->SetTicket(aCopy);
        if (aTalk) {
            // a firm the boxes lack (not in this session's list) still comes with its names
            TKoviChatFirm* firm = aTalk->CpFirm();
            dialog->SetCpFirm(firm, firm ? firm->ShortName() : QString(), firm ? firm->FirmName() : QString());
        }
        else if (aTrade)
            dialog->SetCpFirm(aTrade->CpFirm(), aTrade->CpFirmShort(), aTrade->CpFirmName());
    } else {
        dialog->SetTicket(aTalk ? aTalk->Ticket() : aTrade ? aTrade->Ticket() : nullptr);
        dialog->SetTalk(aTalk);
        dialog->SetTrade(aTrade);
    }
    // What the capture needs of the talk and the trade, taken now: they may be gone after the dialog.
    const QString talkUserID = aTalk ? aTalk->CpUserID() : QString();
    TKoviChatCounterparty tradeUser;
    if (aTrade) {
        tradeUser.UserID = aTrade->CpUserID();
        tradeUser.UserName = aTrade->CpUserName();
        tradeUser.UserEmail = aTrade->CpUserEmail();
    }
    const bool quroTrade = aTrade && aTrade->Talk() && aTrade->Talk()->QuroExecution();

    const int result = dialog->exec();
    if (!dialog) // the window went while the dialog was open
        return;
    std::unique_ptr<TEditTicketDlg> owned(dialog.data());
    fDialog = nullptr;
    if (result != QDialog::Accepted || !fManager)
        return;

    TKoviChatCounterparty counterparty;
    if (TKoviChatFirm* firm = owned->CpFirm())
        counterparty.FirmID = firm->FirmID();
    counterparty.FirmCode = owned->CpFirmShort();
    counterparty.FirmName = owned->CpFirmName();
    if (owned->HasTalk()) {
        counterparty.UserID = talkUserID;
    } else if (owned->HasTrade()) {
        counterparty.UserID = tradeUser.UserID;
        counterparty.UserName = tradeUser.UserName;
        counterparty.UserEmail = tradeUser.UserEmail;
    }
    if (!counterparty.UserSpecified())
        counterparty.UserName = QStringLiteral("N/A");
    const bool toOrderSystem = quroTrade && owned->HasTrade() && owned->Status() == trConfirmed;

    // The client drops a request it cannot write without a word: the dealer must hear it.
    if (!fManager->IsConnected()) {
        fHost->PostError(GetConst(QStringLiteral("TicketNotSent")));
        return;
    }
    QPointer<TTicketDialogRunner> self(this);
    const auto done = [self, toOrderSystem](const TKoviChatFrame* aFrame, const EKoviChatManagerError* aError) {
        if (!self)
            return;
        if (aError)
            self->fHost->PostError(aError->Message());
        else if (!toOrderSystem && aFrame)
            self->fHost->PostInfo(aFrame->ToString());
    };
    try {
        fManager->SendTrade(owned->Ticket(), owned->TradeNo(), owned->TradeDate(), counterparty, owned->Status(),
                            owned->TalkID(), done);
    } catch (const EKoviError& error) {
        // Not written (the connection went while the dialog was open): said, never taken for sent.
        fHost->PostError(error.Message());
    }
}
