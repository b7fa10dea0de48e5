// The account commands: cmChangePassword.

#include "server/command_table.h"
#include "server/dealing_server.h"
#include "server/server_bodies.h"
#include "server/server_session.h"

#include "protocol/ansi.h"

namespace {

// Answers a refused change; `reason` is for the event log, the dealer sees `text`.
void RefuseChange(TServerSession& session, const TKoviChatFrame& request, const QString& text, const QString& reason)
{
    session.ReplyError(request, text);
    session.LogEvent(QStringLiteral("password-change-failed"),
                     QStringLiteral("user=%1 reason=%2")
                         .arg(QuotedEventValue(session.Logon().User->ID), QuotedEventValue(reason)));
}

// Each check runs in order: the body's size, that the ID named is the logged-on dealer's, the old
// digest, and that the new digest is not an empty password's. Only the final Change stores
// anything. Every failure answers an error and logs a reason.
void HandleChangePassword(TServerSession& session, const TKoviChatFrame& request)
{
    // A body of the wrong size decodes to nothing; the dealer and the log then get the same text
    // with the received and expected lengths.
    const std::optional<TCMChangePassword> change = DecodeBody<TCMChangePassword>(request.Content);
    if (!change) {
        const QString text = QStringLiteral("Malformed password change (%1 bytes, %2 expected)")
                                 .arg(request.Length()).arg(TCMChangePassword::kSize);
        RefuseChange(session, request, text, text);
        return;
    }
    const TUserConfig& user = *session.Logon().User;
    // Both IDs go through IdKey, so they count as equal whenever their keys are equal.
    if (IdKey(change->UserID) != IdKey(user.ID)) {
        RefuseChange(session, request, QStringLiteral("A dealer can change only his own password"),
                     QStringLiteral("asked for user ") + change->UserID);
        return;
    }
    TPasswordStore& passwords = session.Server().Passwords();
    // The old digest is checked with this session's own salt, through the server's password store.
    if (!passwords.SaltedMatches(user, change->UserID, session.Salt(), change->OldDigest)) {
        RefuseChange(session, request, QStringLiteral("The old password is wrong"), QStringLiteral("wrong old password"));
        return;
    }
    // The new digest is compared with the digest of an empty password for the same user ID, so an
    // empty password is turned away before anything is stored.
    if (change->NewDigest == PasswordDigest({}, change->UserID)) {
        RefuseChange(session, request, QStringLiteral("The new password must not be empty"), QStringLiteral("empty new password"));
        return;
    }
    QString error;
    if (!passwords.Change(user, change->UserID, change->NewDigest, &error)) {
        // The reason names server files; the dealer needs only the outcome.
        RefuseChange(session, request, QStringLiteral("The password was not changed: the server cannot store it"), error);
        return;
    }
    // The success text follows the user's Russian flag and is converted by ansi::FromUnicode
    // before it is sent.
    session.Reply(request, ansi::FromUnicode(user.Russian ? QStringLiteral("Пароль изменён") : QStringLiteral("Password changed")));
    session.LogEvent(QStringLiteral("password-changed"), QStringLiteral("user=") + QuotedEventValue(user.ID));
}

} // namespace

void AddAccountCommands(TCommandTable& table)
{
    // Registered for logged-on sessions only, which both functions above rely on when they
    // dereference session.Logon().User.
    table.Add(cmChangePassword, TCommandAccess::LoggedOnOnly, HandleChangePassword);
}
