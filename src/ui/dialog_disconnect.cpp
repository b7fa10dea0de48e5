/*
 * Polls the manager once a second while the modal box is shown, and disconnects once nothing keeps
 * the session. Tick waits only while the manager exists, is not disconnected and still has active
 * talks. Otherwise, or on the stop button or Escape, Finish stops the timer, disconnects if still
 * needed and closes with Accepted. DoDisconnect owns the dialog for the length of exec and hands
 * it to OnCreated first.
 */
#include "ui/dialog_disconnect.h"

#include "core/manager.h"
#include "ui/kit/activity_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

TDisconnectDlg::TDisconnectDlg(TKoviChatManager* AChatManager, QWidget* parent)
    : TBaseDialog(parent, Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , fManager(AChatManager)
    , fText(new QLabel(QStringLiteral("Disconnecting from the server..."), this))
    , fIndicator(new TActivityIndicator(this))
    , fStopButton(new QPushButton(QStringLiteral("Force disconnection"), this))
    , fTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("DisconnectDlg"));
    setWindowTitle(QStringLiteral("Disconnection"));
    setModal(true);
    fText->setObjectName(QStringLiteral("TextLabel"));
    fIndicator->setObjectName(QStringLiteral("ActivityIndicator"));
    fStopButton->setObjectName(QStringLiteral("StopButton"));
    fStopButton->setAutoDefault(false);
    fTimer->setInterval(1000);
    auto* row = new QHBoxLayout;
    row->addWidget(fIndicator);
    row->addWidget(fText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(fStopButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(340);
    connect(fTimer, &QTimer::timeout, this, &TDisconnectDlg::Tick);
    connect(fStopButton, &QPushButton::clicked, this, &TDisconnectDlg::Finish);
}

void TDisconnectDlg::DoDisconnect(TKoviChatManager* AChatManager)
{
    // No owner window: it lives only for this call.
    auto dialog = std::make_unique<TDisconnectDlg>(AChatManager);
    // The hook can change the dialog, for example the poll interval, before it is shown.
    if (OnCreated)
        OnCreated(dialog.get());
    dialog->exec();
}

void TDisconnectDlg::showEvent(QShowEvent* event)
{
    TBaseDialog::showEvent(event);
    fIndicator->SetIndicatorSize(TActivityIndicator::SizeForWidth(fIndicator->width()));
    fIndicator->Start();
    // Polling runs only while the box is visible; the first check comes one full interval after
    // showing.
    fTimer->start();
}

void TDisconnectDlg::hideEvent(QHideEvent* event)
{
    fIndicator->Stop();
    fTimer->stop();
    TBaseDialog::hideEvent(event);
}

void TDisconnectDlg::reject()
{
    // The dialog's Cancel is the forced disconnection.
    Finish();
}

void TDisconnectDlg::Tick()
{
    // A manager that has gone, as a null pointer, ends the wait just as a finished disconnection
    // does.
    if (fManager && !fManager->IsDisconnected() && fManager->GetActiveTalksCnt(false) > 0)
        return;
    Finish();
}

void TDisconnectDlg::Finish()
{
    // Stopped first so that no further tick follows the closing.
    fTimer->stop();
    if (fManager && !fManager->IsDisconnected())
        fManager->Disconnect();
    // Every path closes with Accepted, forced or not, so the result does not tell the two apart.
    done(QDialog::Accepted);
}
