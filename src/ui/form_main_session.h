#pragma once
// The session's life in the main window: when to ask before quitting, how a session ends (the
// talks first, then the disconnect), what happens once the connection is down (close the window
// or log on again), and the password about to expire.
//
// Whatever opens a dialog or closes the window runs from the event queue and only once no modal
// dialog is open any more: a close or a logon started inside the disconnect or logon dialog's own
// event loop would free the manager under that dialog.

#include <QObject>
#include <QPointer>

#include <functional>

class TKoviChatManager;

// The boxes and dialogs the session's life shows; the window provides them.
class ISessionDialogs {
public:
    virtual ~ISessionDialogs() = default;
    virtual bool AskYesNo(const QString& aText) = 0;
    // Waits while the dealer's talks end, then disconnects (modal).
    virtual void RunDisconnectDialog() = 0;
    // The password box: true for "Change Password Now...".
    virtual bool AskPasswordChange(int aDays, const QString& aText) = 0;
    // The change-password dialog; true when it ended with OK.
    virtual bool RunChangePasswordDialog() = 0;
    // Closes the main window (its close handler asks CloseRequested).
    virtual void CloseWindow() = 0;
};

class TSessionLife : public QObject {
public:
    TSessionLife(TKoviChatManager* aManager, ISessionDialogs* aDialogs, QObject* parent = nullptr);

    bool ExitPending() const { return fExitPending; }
    bool RelogonPending() const { return fRelogonPending; }
    void SetRelogonPending(bool aValue) { fRelogonPending = aValue; }

    // Asks the question, naming the number of active talks when there are any; true without
    // asking when the session is down or going down.
    bool ConfirmQuit(const QString& aQuestion);
    // Ends the dealer's talks and disconnects, through the disconnect dialog while talks remain.
    void EndSession(bool aCountIncoming);
    // The window is asked to close: true when it may close now. The first time it asks; with a
    // session still up it ends it and closes once the connection is down, without asking again.
    bool CloseRequested();
    // The logout action.
    void Logout();
    // The connection is down: close or log on again, from the queue.
    void Disconnected();
    // The password box and its consequences; nothing for negative days.
    void PasswordExpiryPrompt(int aDays);

private:
    // Runs the work from the queue once no modal dialog is open.
    void RunWhenIdle(std::function<void()> aWork);
    bool SessionGoingDown() const;

    QPointer<TKoviChatManager> fManager;
    ISessionDialogs* fDialogs;
    bool fExitPending = false;
    bool fRelogonPending = false;
};
