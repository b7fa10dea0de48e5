/*
 * Shows a modal borderless waiting box and starts the manager's connection once the box is on the
 * screen. showEvent restarts the indicator, clears the last failure and queues StartConnect.
 * StartConnect arms the watchdog and calls DoConnect with the global options and Password. The box
 * closes with done(Rejected) when there is no manager, when DoConnect throws or when the watchdog
 * fires; otherwise it is closed by whoever watches the manager's state. hideEvent stops both the
 * indicator and the watchdog, whatever closed the box.
 */
#include "ui/dialog_connect.h"

#include "core/manager.h"
#include "diag/error.h"
#include "settings/settings.h"
#include "ui/kit/activity_indicator.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TConnectInProgressDlg::TConnectInProgressDlg(QWidget* parent)
    : TBaseDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , fText(new QLabel(QStringLiteral("Connecting to the server..."), this))
    , fIndicator(new TActivityIndicator(this))
    , fWatchdog(new QTimer(this))
{
    setObjectName(QStringLiteral("ConnectInProgressDlg"));
    setModal(true);
    // It ends by itself; whoever answers modal windows in tests passes it over.
    setProperty("koviNoAnswer", true);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    fText->setObjectName(QStringLiteral("TextLabel"));
    fText->setAlignment(Qt::AlignCenter);
    fText->setParent(panel);
    fIndicator->setObjectName(QStringLiteral("ActivityIndicator"));
    fIndicator->setParent(panel);
    fIndicator->SetIndicatorSize(TActivityIndicator::isLarge);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(24, 16, 24, 16);
    inner->addWidget(fText);
    inner->addWidget(fIndicator, 0, Qt::AlignHCenter);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    setMinimumWidth(280);
    fWatchdog->setSingleShot(true);
    fWatchdog->setInterval(90000);
    // On expiry the failure text becomes the marker "timeout", the attempt is dropped through
    // Disconnect and the box closes; done is used because reject is overridden to do nothing.
    connect(fWatchdog, &QTimer::timeout, this, [this] {
        fFailureText = QStringLiteral("timeout");
        if (ChatManager)
            ChatManager->Disconnect();
        done(QDialog::Rejected);
    });
}

void TConnectInProgressDlg::SetWatchdogMs(int ms)
{
    fWatchdog->setInterval(ms);
}

void TConnectInProgressDlg::showEvent(QShowEvent* event)
{
    TBaseDialog::showEvent(event);
    // The size is chosen from the width the layout gave the indicator, which is only settled once
    // the box is shown.
    fIndicator->SetIndicatorSize(TActivityIndicator::SizeForWidth(fIndicator->width()));
    fIndicator->Start();
    // Cleared on each showing, so a reused box never reports the failure of an earlier attempt.
    fFailureText.clear();
    // After the box is on the screen: a manager that answers at once closes an open box.
    QMetaObject::invokeMethod(this, &TConnectInProgressDlg::StartConnect, Qt::QueuedConnection);
}

void TConnectInProgressDlg::hideEvent(QHideEvent* event)
{
    fIndicator->Stop();
    fWatchdog->stop();
    TBaseDialog::hideEvent(event);
}

void TConnectInProgressDlg::StartConnect()
{
    // A box already closed before the queued call runs starts no connection.
    if (!isVisible())
        return;
    // Without a manager there is nothing to wait for: the box closes at once, with an empty
    // failure text.
    if (!ChatManager) {
        done(QDialog::Rejected);
        return;
    }
    // An interval of 0 leaves the watchdog idle; it is armed only here, so it measures the attempt
    // itself and not the time before it.
    if (fWatchdog->interval() > 0)
        fWatchdog->start();
    const TGlobalOptions& options = SettingsInstance().GlobalOptions();
    try {
        ChatManager->DoConnect(options.DealingServer(), options.DealingService(), options.LastUserID(), Password);
    } catch (const std::exception& e) {
        // Nothing started: the box must not wait for a state change that never comes.
        fFailureText = ExceptionMessage(e);
        done(QDialog::Rejected);
    }
}
