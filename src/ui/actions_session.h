#pragma once
// The main window's session actions: log on, change password, log off, exit. Each is enabled by a
// rule of the session state (a plain function, tested as a table) that its effect asks again.

#include <QObject>

class QAction;
class TActionUpdatePump;
class TMainForm;

// What the rules read, taken from the manager and the window at each update.
struct TSessionState {
    bool ExitPending = false;
    bool Disconnecting = false;
    bool Connected = false;
    bool Disconnected = true;
};

namespace session_rules {
bool CanLogin(const TSessionState& s);
bool CanChangePassword(const TSessionState& s);
bool CanLogout(const TSessionState& s);
} // namespace session_rules

class TSessionActions : public QObject {
    Q_OBJECT

public:
    TSessionActions(TMainForm* form, TActionUpdatePump* pump);

    QAction* LoginAction() const { return fLogin; }
    QAction* ChangePasswordAction() const { return fChangePassword; }
    QAction* LogoutAction() const { return fLogout; }
    QAction* ExitAction() const { return fExit; }

private:
    QAction* fLogin;
    QAction* fChangePassword;
    QAction* fLogout;
    QAction* fExit;
};
