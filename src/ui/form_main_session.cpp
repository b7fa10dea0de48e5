/*
 * Carries the main window's session through quit, logout, disconnect and password expiry. It asks
 * the manager for the connection state and the ISessionDialogs object for every box it shows.
 * CloseRequested and Disconnected work together through fExitPending: the first close asks, ends
 * the session and refuses, then the later disconnect queues CloseWindow, and that close request
 * succeeds. fRelogonPending pairs PasswordExpiryPrompt with Disconnected the same way for a new
 * logon. All queued work passes through RunWhenIdle.
 */
#include "ui/form_main_session.h"

#include "core/manager.h"
#include "i18n/localize.h"

#include <QApplication>
#include <QTimer>

namespace {

// How often queued work looks again whether the modal dialog it waits for has closed.
constexpr int kModalPollMs = 50;

} // namespace

TSessionLife::TSessionLife(TKoviChatManager* aManager, ISessionDialogs* aDialogs, QObject* parent)
    : QObject(parent), fManager(aManager), fDialogs(aDialogs)
{
}

bool TSessionLife::SessionGoingDown() const
{
    // fManager is a QPointer, so a manager that has been freed counts as down, just as a null one
    // does.
    return !fManager || fManager->IsDisconnected() || fManager->IsDisconnecting() ||
           fManager->State() == msDisconnecting;
}

bool TSessionLife::ConfirmQuit(const QString& aQuestion)
{
    if (SessionGoingDown())
        return true;
    const int count = fManager->GetActiveTalksCnt(true);
    QString text = aQuestion;
    if (count > 0) {
        text = GetConst(QStringLiteral("UnfinishedConversationsExist"));
        // Only the first "%d" takes the count; with 3 active talks it becomes "3", and then the
        // first "%s", if there is one, takes the caller's question.
        text.replace(text.indexOf(QStringLiteral("%d")), 2, QString::number(count));
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at >= 0)
            text.replace(at, 2, aQuestion);
    }
    return fDialogs->AskYesNo(text);
}

void TSessionLife::EndSession(bool aCountIncoming)
{
    if (SessionGoingDown())
        return;
    // Talks are stopped first so that the dialog appears only when some of them did not end at
    // once.
    fManager->StopTalks(aCountIncoming);
    if (fManager->GetActiveTalksCnt(aCountIncoming) == 0)
        fManager->Disconnect();
    else
        fDialogs->RunDisconnectDialog();
}

bool TSessionLife::CloseRequested()
{
    // The second pass: the exit was confirmed earlier and the connection is now down, so the
    // window closes without asking again.
    if (fExitPending && (!fManager || fManager->IsDisconnected()))
        return true;
    if (!fExitPending) {
        if (!ConfirmQuit(GetConst(QStringLiteral("PrgDone"))))
            return false;
        fExitPending = true;
    }
    if (!fManager || fManager->IsDisconnected())
        return true;
    // The disconnected state closes the window again.
    EndSession(false);
    return false;
}

void TSessionLife::Logout()
{
    if (!fManager || fManager->IsDisconnected())
        return;
    if (ConfirmQuit(GetConst(QStringLiteral("DoLogout"))))
        EndSession(false);
}

void TSessionLife::Disconnected()
{
    if (fExitPending) {
        // The queued CloseWindow goes back through CloseRequested, which now returns true.
        RunWhenIdle([this] { fDialogs->CloseWindow(); });
    } else if (fRelogonPending) {
        // The flag is cleared before queueing, so a second disconnect cannot queue a second
        // Connect.
        fRelogonPending = false;
        RunWhenIdle([this] {
            // The state is checked again when the work finally runs, because it may have changed
            // while a dialog was open.
            if (fManager && fManager->IsDisconnected())
                fManager->Connect();
        });
    }
}

void TSessionLife::PasswordExpiryPrompt(int aDays)
{
    if (aDays < 0)
        return;
    // A value of 0 means the password has expired; a positive count picks the plural form for that
    // number of days.
    const QString text = aDays > 0 ? GetPluralConst(QStringLiteral("PwdAboutToExpire"), {aDays})
                                   : GetConst(QStringLiteral("PwdExpired"));
    QString shown = text;
    const qsizetype at = shown.indexOf(QStringLiteral("%d"));
    if (at >= 0)
        shown.replace(at, 2, QString::number(aDays));
    const bool changeNow = fDialogs->AskPasswordChange(aDays, shown);
    bool changed = false;
    if (changeNow)
        changed = fDialogs->RunChangePasswordDialog();
    // An expired password lets the session do nothing else; an abandoned change starts afresh.
    if (aDays == 0 || (changeNow && !changed)) {
        if (fManager && !fManager->IsDisconnected()) {
            // The flag is set before Disconnect so that the Disconnected call which follows logs
            // on again.
            fRelogonPending = true;
            fManager->Disconnect();
        }
    }
}

void TSessionLife::RunWhenIdle(std::function<void()> aWork)
{
    // The QPointer guards against this object being deleted before the timer fires.
    QPointer<TSessionLife> self(this);
    QTimer::singleShot(0, this, [self, aWork = std::move(aWork)]() mutable {
        if (!self)
            return;
        // While a modal widget is open, the check repeats every 50 ms by re-entering RunWhenIdle,
        // which defers once more through a zero timer.
        if (QApplication::activeModalWidget()) {
            QTimer::singleShot(kModalPollMs, self, [self, aWork = std::move(aWork)]() mutable {
                if (self)
                    self->RunWhenIdle(std::move(aWork));
            });
            return;
        }
        aWork();
    });
}
