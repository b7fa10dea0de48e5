#pragma once
// The talk toolbar and the talk rows' commands: CONTACT, INTERRUPT, TRANSMIT, CONFIRM, ABBR, END,
// PRINT, BELL, ACCEPT, Hang Up, Answer, Send phrase, Print Ticket and Discard changes. Update() runs
// their rules (at idle, through the window's update pump); each effect asks its rule again, and
// again after any question box. What only the window has (the command line, the talks view's
// focused row, the print preview, the blotter) it gives through ITalkToolbarWindow.

#include "ui/talk_commands.h"

#include <QObject>

class QAction;
class TDealActions;

class ITalkToolbarWindow {
public:
    virtual ~ITalkToolbarWindow() = default;
    // The command line's CONTACT, with the contacts view's focused firm when that view has the focus.
    virtual void Contact() = 0;
    // F12 to the talk controller of the phrase box.
    virtual void PassAbbrKey() = 0;
    // Move to blotter, for a talk that is neither ringing nor running.
    virtual void MoveToBlotter(TKoviChatTalk* aTalk) = 0;
    virtual void ShowPrintPreview() = 0;
    // The command line's accept command: whether it runs, start it, stop the command line.
    virtual bool AcceptCommandActive() = 0;
    virtual void StartAcceptCommand() = 0;
    virtual void DisableCommandLine() = 0;
    // The talk of the negotiations view's focused row, or null.
    virtual TKoviChatTalk* FocusedTalk() = 0;
};

class TTalkActions : public QObject {
    Q_OBJECT

public:
    TTalkActions(ITalkWindow& aWindow, ITalkToolbarWindow& aToolbar, TTalkCommands& aCommands, TDealActions& aDeal,
                 QObject* parent = nullptr);

    QAction* Action(const QString& aName) const;
    const QList<QAction*>& Actions() const { return fActions; }

    void Update();

    // The effects.
    void Contact();
    void Interrupt();
    void Transmit();
    void Abbr();
    void EndTalk();
    void PrintTicket();
    void Bell();
    void Accept();
    void StopRowTalk();
    void AcceptRowCall();
    void SendPhrase();
    void DiscardTicketChanges();

private:
    QAction* Make(const char* aName, const QString& aCaption, void (TTalkActions::*aEffect)());

    ITalkWindow& fWindow;
    ITalkToolbarWindow& fToolbar;
    TTalkCommands& fCommands;
    TDealActions& fDeal;
    QList<QAction*> fActions;
    QAction* fContact;
    QAction* fInterrupt;
    QAction* fTransmit;
    QAction* fConfirm;
    QAction* fAbbr;
    QAction* fEndTalk;
    QAction* fPrintTalk;
    QAction* fBell;
    QAction* fAccept;
    QAction* fStopTalk;
    QAction* fAcceptCall;
    QAction* fSendPhrase;
    QAction* fPrintTicket;
    QAction* fDiscard;
};
