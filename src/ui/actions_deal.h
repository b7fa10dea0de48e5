#pragma once
// The deal actions of the ticket panel: Transmit, Interrupt, DECLINE, CONFIRM DEAL, REVOKE and
// ALL AGREED, and the two composite actions on its buttons (`DealConfirmGroupAction` on
// `ConfirmButton`, `DealTransmitGroupAction` on `GiveWordBtn`), which show the one that applies.
// Update() runs the rules (the window's update pump calls it at idle); each effect asks its rule
// again, and again after any question box, before it sends anything.

#include "ui/talk_commands.h"

#include <QObject>

class QAction;
class TCompositeAction;

class TDealActions : public QObject {
    Q_OBJECT

public:
    TDealActions(ITalkWindow& aWindow, TTalkCommands& aCommands, QObject* parent = nullptr);

    QAction* DealTransmitAction() const { return fTransmit; }
    QAction* DealInterruptAction() const { return fInterrupt; }
    QAction* DealDeclineAction() const { return fDecline; }
    QAction* DealConfirmAction() const { return fConfirm; }
    QAction* DealUnconfirmAction() const { return fUnconfirm; }
    QAction* DealAllAgreedAction() const { return fAllAgreed; }
    TCompositeAction* DealConfirmGroupAction() const { return fConfirmGroup; }
    TCompositeAction* DealTransmitGroupAction() const { return fTransmitGroup; }

    void Update();

    // The effects (also CONFIRM of the toolbar and the keyboard).
    void Transmit();
    void Interrupt();
    void Decline();
    void Confirm();
    void Unconfirm();
    void AllAgreed();

private:
    QAction* Make(const char* aName, const QString& aCaption);

    ITalkWindow& fWindow;
    TTalkCommands& fCommands;
    QAction* fTransmit;
    QAction* fInterrupt;
    QAction* fDecline;
    QAction* fConfirm;
    QAction* fUnconfirm;
    QAction* fAllAgreed;
    TCompositeAction* fConfirmGroup;
    TCompositeAction* fTransmitGroup;
};
