#pragma once
// The connecting indicator: a borderless box with "Connecting to the server..." and an activity
// indicator, shown modally by the logon dialog while the manager connects. When shown it asks the
// manager to connect with the dealing server and service of the global options, the last user
// identifier and the password. Whoever handles the manager's state changes closes it (done).
//
// The transport bounds discovery, connection and logon with its own time-outs; the watchdog
// here is a last guard so the box never stays for ever: after it the attempt is abandoned.

#include "ui/dialog_base.h"

#include <QPointer>

class QLabel;
class QTimer;
class TActivityIndicator;
class TKoviChatManager;

class TConnectInProgressDlg : public TBaseDialog {
    Q_OBJECT

public:
    explicit TConnectInProgressDlg(QWidget* parent = nullptr);

    QPointer<TKoviChatManager> ChatManager;
    QString Password;

    TActivityIndicator* Indicator() const { return fIndicator; }
    // 0 turns the watchdog off; 90 s by default.
    void SetWatchdogMs(int ms);
    // The reason the attempt could not start or was abandoned, empty otherwise.
    const QString& FailureText() const { return fFailureText; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Escape does not cancel a connection attempt half way; the manager's state ends it.
    void reject() override {}

private:
    void StartConnect();

    QLabel* fText;
    TActivityIndicator* fIndicator;
    QTimer* fWatchdog;
    QString fFailureText;
};
