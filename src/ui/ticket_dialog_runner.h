#pragma once
// The main window's way into the edit-ticket dialog: opens it for a talk, a trade or a copy of a
// ticket, and sends what the dealer accepted to the server as a trade to capture. The dialog runs
// from the window's queue, never inside a manager event; the server's answer comes back as a box
// the window queues too.
//
// Talks and trades are handed over by pointer but looked up again in the manager after every wait
// (the queue, the modal dialog): the manager may have ended or replaced them meanwhile.

#include "core/manager.h"
#include "ticket/dialog_edit_ticket.h"

#include <QObject>
#include <QPointer>

class IMainWindowHost;
class QWidget;

class TTicketDialogRunner : public QObject {
    Q_OBJECT

public:
    TTicketDialogRunner(QWidget* aWindow, TKoviChatManager* aManager, IMainWindowHost* aHost);

    // The dialog for a finished talk's ticket: the talk itself when it has no captured trades,
    // else its first trade; from the window's queue. Nothing when the talk is gone by then.
    void PostForTalk(TKoviChatTalk* aTalk);
    // Runs the dialog now and sends its result. With a ticket to copy the result is a new trade
    // with that ticket and the counterparty of the talk or trade; without, the dialog edits the
    // talk's or the trade's ticket. Any of the three may be null.
    void ShowTicketDialog(const TKoviChatTicket* aCopy, TKoviChatTalk* aTalk, TKoviChatTrade* aTrade);

    // A dialog is open (a second one waits for the next proposal).
    bool Busy() const { return fDialog != nullptr; }
    TEditTicketDlg* Dialog() const { return fDialog; }

private:
    QPointer<QWidget> fWindow;
    QPointer<TKoviChatManager> fManager;
    IMainWindowHost* fHost;
    QPointer<TEditTicketDlg> fDialog;
};
