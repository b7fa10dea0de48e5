/*
 * Builds the four session actions as children of the main form and hands each to the update pump
 * with an enable rule and an effect. The rules read a fresh TSessionState from the form every time
 * they run.
 */
#include "ui/actions_session.h"

#include "ui/datamodule.h"
#include "ui/form_main.h"
#include "ui/kit/action_update_pump.h"

#include <QAction>

namespace session_rules {

bool CanLogin(const TSessionState& s)
{
    // Log on needs a fully disconnected session with no exit pending; while disconnecting, log on,
    // change password and log off are all disabled.
    return !s.ExitPending && !s.Disconnecting && s.Disconnected;
}

bool CanChangePassword(const TSessionState& s)
{
    return !s.Disconnecting && s.Connected;
}

bool CanLogout(const TSessionState& s)
{
    return !s.Disconnecting && s.Connected;
}

} // namespace session_rules

namespace {

QAction* MakeAction(QObject* parent, const char* name, const QString& text, const QString& image)
{
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    // An empty image name leaves the action without an icon, as for Change Password and Exit; a
    // missing data module does the same.
    if (!image.isEmpty()) {
        if (TChatDataModule* module = TChatDataModule::Instance())
            action->setIcon(module->ImageCollection().Icon(image));
    }
    return action;
}

} // namespace

TSessionActions::TSessionActions(TMainForm* form, TActionUpdatePump* pump)
    : QObject(form)
    , fLogin(MakeAction(form, "LoginAction", QStringLiteral("Login..."), QStringLiteral("connect")))
    , fChangePassword(MakeAction(form, "ChangePasswordAction", QStringLiteral("Change Password..."), {}))
    , fLogout(MakeAction(form, "LogoutAction", QStringLiteral("Logout"), QStringLiteral("disconnect")))
    , fExit(MakeAction(form, "ExitAction", QStringLiteral("Exit"), {}))
{
    setObjectName(QStringLiteral("SessionActions"));
    // A lambda rather than a value, so each rule call reads the session state at that moment.
    const auto state = [form] { return form->SessionState(); };
    pump->Bind(fLogin, [state] { return session_rules::CanLogin(state()); }, [form] { form->Login(); });
    pump->Bind(fChangePassword, [state] { return session_rules::CanChangePassword(state()); },
               [form] { form->ShowChangePasswordDialog(); });
    pump->Bind(fLogout, [state] { return session_rules::CanLogout(state()); }, [form] { form->Logout(); });
    pump->Bind(fExit, [] { return true; }, [form] { form->close(); });
}
