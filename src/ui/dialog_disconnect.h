#pragma once
// Waits for the dealer's active talks to end before the session closes: once a second it looks
// at the manager, and when no active talk is left (ringing incoming calls do not count) or the
// connection is already gone, it disconnects and closes. "Force disconnection" (also Escape)
// disconnects at once.

#include "ui/dialog_base.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;
class TActivityIndicator;
class TKoviChatManager;

class TDisconnectDlg : public TBaseDialog {
    Q_OBJECT

public:
    explicit TDisconnectDlg(TKoviChatManager* AChatManager, QWidget* parent = nullptr);

    // Shows the dialog for the manager modally and frees it.
    static void DoDisconnect(TKoviChatManager* AChatManager);
    // Made by DoDisconnect before it shows the dialog (tests shorten the poll, pictures look).
    static inline std::function<void(TDisconnectDlg*)> OnCreated;

    QTimer* Timer() const { return fTimer; }
    QPushButton* StopButton() const { return fStopButton; }
    TActivityIndicator* Indicator() const { return fIndicator; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    void Tick();
    void Finish();

    QPointer<TKoviChatManager> fManager;
    QLabel* fText;
    TActivityIndicator* fIndicator;
    QPushButton* fStopButton;
    QTimer* fTimer;
};
