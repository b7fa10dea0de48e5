/*
 * Runs one line typed at the server console and returns its reply lines. RunConsoleCommand splits
 * off the command word and dispatches to one helper per command. Each helper returns an "ok ..."
 * line with counts or an "error <command>: ..." line. status returns a line per logged-on session
 * followed by a closing ok line. Only quit sets the answer's second field, and an empty line gives
 * an empty answer.
 */
#include "server/server_console.h"

#include "server/dealing_server.h"
#include "server/server_bodies.h"
#include "server/server_session.h"

#include <QRegularExpression>

namespace {

const QString kHelp =
    QStringLiteral("ok commands: accmode N|A|S, adminmsg TEXT, adminmsg-firm FIRMID TEXT, status, backup FILE, help, quit");

// The command word and the rest of the line, whose inner blanks belong to a message text.
std::pair<QString, QString> SplitWord(const QString& text)
{
    // Only the first run of blanks splits: "adminmsg-firm F1 hello  world" gives "adminmsg-firm"
    // and "F1 hello  world", keeping the message's inner spacing.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QRegularExpressionMatch m = blanks.match(text);
    // With no blank, the whole text is the word and the rest is empty.
    if (!m.hasMatch())
        return {text, {}};
    return {text.left(m.capturedStart()), text.mid(m.capturedEnd())};
}

QString Error(const QString& command, const QString& what)
{
    return QStringLiteral("error ") + command + QStringLiteral(": ") + what;
}

// Empty when the text can be sent; otherwise the "error ..." line.
QString CheckMessageText(const QString& command, const QString& text)
{
    if (text.isEmpty())
        return Error(command, QStringLiteral("the message text is missing"));
    // The width is that of the admin-message text field, so the console refuses text the body
    // could not carry.
    if (const QString problem = WireTextProblem(text, TCMAsyncAdminMsg::kTextWidth); !problem.isEmpty())
        return Error(command, QStringLiteral("the text ") + problem);
    return {};
}

QString AccMode(TDealingServer& server, const QString& argument)
{
    // Case is ignored, so "a" works. A longer argument such as "AN" fails, because the whole
    // upper-cased text is compared with a single character.
    const QString letter = argument.toUpper();
    if (letter != u'N' && letter != u'A' && letter != u'S')
        return Error(QStringLiteral("accmode"), QStringLiteral("the mode must be N (normal), A (administrators only) or S (stopped)"));
    const int dealers = server.SetAccessMode(AccessModeFromLetter(letter.at(0).toLatin1()));
    return QStringLiteral("ok accmode=%1 dealers=%2").arg(letter).arg(dealers);
}

QString AdminMsg(TDealingServer& server, const QString& text)
{
    if (const QString error = CheckMessageText(QStringLiteral("adminmsg"), text); !error.isEmpty())
        return error;
    const int dealers = server.SendToAllDealers(cmAsyncAdminMsg, TCMAsyncAdminMsg{text}.Encode());
    return QStringLiteral("ok adminmsg dealers=%1").arg(dealers);
}

QString AdminMsgFirm(TDealingServer& server, const QString& arguments)
{
    const QString command = QStringLiteral("adminmsg-firm");
    // The argument is split again: the first word is the firm id and the rest is the message.
    const auto [firmID, text] = SplitWord(arguments);
    if (firmID.isEmpty())
        return Error(command, QStringLiteral("the firm id is missing"));
    const TFirmConfig* firm = server.Config().FindFirm(firmID);
    if (!firm)
        return Error(command, QStringLiteral("unknown firm ") + QuotedEventValue(firmID));
    if (const QString error = CheckMessageText(command, text); !error.isEmpty())
        return error;
    // The configured firm->ID is used rather than the typed id, so its configured spelling is sent
    // and echoed.
    const int dealers = server.SendToFirm(firm->ID, cmAsyncAdminMsg, TCMAsyncAdminMsg{text}.Encode());
    return QStringLiteral("ok adminmsg-firm firm=%1 dealers=%2").arg(QuotedEventValue(firm->ID)).arg(dealers);
}

QString Backup(const TDealingServer& server, const QString& fileName)
{
    const QString command = QStringLiteral("backup");
    if (fileName.isEmpty())
        return Error(command, QStringLiteral("the file name is missing"));
    // A server without a store keeps its data in memory and has nothing to back up.
    if (!server.Store())
        return Error(command, QStringLiteral("the server keeps its data in memory"));
    // Store errors become an error line instead of leaving the console.
    try {
        server.Store()->BackupTo(fileName);
    } catch (const EDealingStoreError& e) {
        return Error(command, e.Message());
    }
    return QStringLiteral("ok backup file=%1").arg(QuotedEventValue(fileName));
}

QStringList Status(const TDealingServer& server)
{
    QStringList lines;
    for (const TServerSession* session : server.Sessions()) {
        // Sessions not yet logged on or already closing are skipped, so sessions= counts only the
        // listed sessions.
        if (!session->IsLoggedOn() || session->IsClosing())
            continue;
        const TDealerLogon& logon = session->Logon();
        lines << QStringLiteral("session conn=%1 user=%2 firm=%3 peer=%4 session=%5")
                     .arg(session->ConnectionID())
                     .arg(QuotedEventValue(logon.User->ID), QuotedEventValue(logon.Firm->ID), session->Peer())
                     .arg(logon.SessionID);
    }
    // lines.size() is taken before the ok line is appended, so it equals the number of session
    // lines.
    lines << QStringLiteral("ok sessions=%1 accmode=%2 firm-seq=%3")
                 .arg(lines.size())
                 .arg(QChar::fromLatin1(AccessModeLetter(server.AccessMode())))
                 .arg(server.FirmStatus().SeqNum());
    return lines;
}

} // namespace

TConsoleAnswer RunConsoleCommand(TDealingServer& server, const QString& line)
{
    // Trimming first keeps leading blanks from producing an empty command word; a blank line gives
    // no answer at all.
    const auto [command, rest] = SplitWord(line.trimmed());
    if (command.isEmpty())
        return {};
    if (command == QLatin1String("accmode"))
        return {{AccMode(server, rest)}};
    if (command == QLatin1String("adminmsg"))
        return {{AdminMsg(server, rest)}};
    if (command == QLatin1String("adminmsg-firm"))
        return {{AdminMsgFirm(server, rest)}};
    if (command == QLatin1String("status"))
        return {Status(server)};
    if (command == QLatin1String("backup"))
        return {{Backup(server, rest)}};
    if (command == QLatin1String("help"))
        return {{kHelp}};
    if (command == QLatin1String("quit"))
        return {{QStringLiteral("ok quit")}, true};
    // The unknown word is quoted with QuotedEventValue, as in the other replies.
    return {{QStringLiteral("error unknown command %1; type help").arg(QuotedEventValue(command))}};
}
