// The commands that open, keep and close a connection: cmMarkets, cmLogon, cmHeartbeat, cmLogoff.

#include "server/command_table.h"
#include "server/dealing_server.h"
#include "server/server_bodies.h"
#include "server/server_session.h"

#include <QVersionNumber>

namespace {

// A connection that fails this many logons is closed: the dealer may mistype a password, but a
// program guessing passwords has to reconnect for every few tries.
constexpr int kMaxFailedLogons = 3;

// Both credential refusals in HandleLogon use this one text, so their replies cannot drift apart.
const QString kBadCredentials = QStringLiteral("Invalid user ID or password");

// Replies with every configured market's id and name, in configuration order, as one encoded list.
// A later request for the list on the same connection gets an error reply, and the connection
// stays open.
void HandleMarkets(TServerSession& session, const TKoviChatFrame& request)
{
    // Only the discovery connection asks, and only before anything else.
    if (!session.IsFirstMessage()) {
        session.ReplyError(request, QStringLiteral("The list of markets is given only as the first message of a connection"));
        return;
    }
    std::vector<TCMMarketTable> records;
    for (const TMarketConfig& market : session.Server().Config().Markets)
        records.push_back({market.ID, market.Name});
    session.Reply(request, EncodeList(records));
    session.LogEvent(QStringLiteral("markets"));
}

// Answers a failed logon; `reason` is for the event log only, the dealer sees `text`.
void RefuseLogon(TServerSession& session, const TKoviChatFrame& request, const QString& userID,
                 const QString& text, const QString& reason)
{
    // The error reply is issued before any Close below, so the refused dealer is sent the reason
    // even on the last allowed try.
    session.ReplyError(request, text);
    session.LogEvent(QStringLiteral("logon-failed"), QStringLiteral("user=%1 reason=%2")
                                                          .arg(QuotedEventValue(userID), QuotedEventValue(reason)));
    // Every refusal in HandleLogon, including malformed requests and wrong protocol versions,
    // passes through here, so each kind of failure counts toward the limit.
    if (session.CountFailedLogon() >= kMaxFailedLogons) {
        session.LogEvent(QStringLiteral("logon-limit"), QStringLiteral("failures=%1").arg(kMaxFailedLogons));
        session.Close();
    }
}

// The hashed form is checked against this connection's salt, so a digest made for one connection
// does not match on another with a different salt. The plain form compares the password as sent.
bool PasswordMatches(const TServerSession& session, const TLogonRequest& logon, const TUserConfig& user)
{
    // The client hashed the user id as the dealer typed it, so the digest uses the id as received.
    const TPasswordStore& passwords = session.Server().Passwords();
    if (logon.Hashed)
        return passwords.SaltedMatches(user, logon.UserID, session.Salt(), logon.PasswordHash);
    return passwords.PlainMatches(user, logon.UserID, logon.Password);
}

// The plain logon carries no client id: with a minimum version set, it counts as outdated.
bool ClientOutdated(const TServerConfig& config, const TLogonRequest& logon)
{
    // With no minimum configured, every client passes, including one that sent no client id at
    // all.
    if (config.MinClientVersion.isEmpty())
        return false;
    // The second space-separated word of the client id is taken as its version. With minimum
    // "2.4", "Client 2.3.1" gives 2.3.1 < 2.4 and is outdated. "Client 2.10" passes, because
    // versions compare by number and not as text. An id without a second word gives an empty
    // string, which parses to a null version and counts as outdated.
    const QStringList words = logon.ClientID.split(u' ', Qt::SkipEmptyParts);
    const QVersionNumber version = QVersionNumber::fromString(words.value(1));
    return version.isNull() || version < QVersionNumber::fromString(config.MinClientVersion);
}

void HandleLogon(TServerSession& session, const TKoviChatFrame& request)
{
    // A repeated logon is answered without RefuseLogon, so it does not count as a failed logon.
    if (session.IsLoggedOn()) {
        session.ReplyError(request, QStringLiteral("Already logged on"));
        return;
    }
    const std::optional<TLogonRequest> logon = DecodeLogonRequest(request.Content);
    if (!logon) {
        // The request could not be decoded, so there is no user id to log. The request length goes
        // into both the reply and the log.
        RefuseLogon(session, request, {}, QStringLiteral("Malformed logon request (%1 bytes)").arg(request.Length()),
                    QStringLiteral("malformed request of %1 bytes").arg(request.Length()));
        return;
    }
    // Both major and minor must match exactly. The dealer and the log get the same text.
    if (logon->VersionMajor != kProtocolVersionMajor || logon->VersionMinor != kProtocolVersionMinor) {
        const QString text = QStringLiteral("Protocol version %1.%2 is not supported, %3.%4 is required")
                                 .arg(logon->VersionMajor).arg(logon->VersionMinor)
                                 .arg(kProtocolVersionMajor).arg(kProtocolVersionMinor);
        RefuseLogon(session, request, logon->UserID, text, text);
        return;
    }
    if (ClientOutdated(session.Server().Config(), *logon)) {
        const TServerConfig& config = session.Server().Config();
        const QString text = QStringLiteral("(E032) The client is out of date: version %1 or later is required, "
                                            "download it at %2")
                                 .arg(config.MinClientVersion, config.UpgradeUrl);
        RefuseLogon(session, request, logon->UserID, text, QStringLiteral("outdated client"));
        return;
    }
    // The salt is empty when the connection was not greeted, so a hashed digest would have nothing
    // to be checked against.
    if (logon->Hashed && session.Salt().isEmpty()) {
        const QString text = QStringLiteral("Hashed logon needs the salt of a greeted connection");
        RefuseLogon(session, request, logon->UserID, text, QStringLiteral("hashed logon without salt"));
        return;
    }
    const TServerConfig& config = session.Server().Config();
    // The market is checked before the user, so an unknown market is reported whether or not the
    // user id exists.
    const TMarketConfig* market = config.FindMarket(logon->MarketID);
    if (!market) {
        RefuseLogon(session, request, logon->UserID, QStringLiteral("Unknown market %1").arg(logon->MarketID),
                    QStringLiteral("unknown market %1").arg(logon->MarketID));
        return;
    }
    // Unknown user and wrong password get the same answer: the reply must not confirm user ids.
    const TUserConfig* user = config.FindUser(logon->UserID);
    if (!user) {
        RefuseLogon(session, request, logon->UserID, kBadCredentials, QStringLiteral("unknown user"));
        return;
    }
    if (!PasswordMatches(session, *logon, *user)) {
        RefuseLogon(session, request, logon->UserID, kBadCredentials, QStringLiteral("wrong password"));
        return;
    }

    // Built only after every check has passed, and handed to the session as a whole below.
    TDealerLogon dealer;
    dealer.User = user;
    dealer.Firm = config.FindFirm(user->FirmID);
    dealer.Market = market;
    dealer.SessionID = session.Server().NewSessionID();
    dealer.Language = logon->Language;
    dealer.ClientID = logon->ClientID;

    TCMLogonReply reply;
    reply.FirmID = dealer.Firm->ID;
    reply.AccMode = AccessModeLetter(session.Server().AccessMode());
    reply.MaxMsgSize = kMaxMsgLen;
    reply.Permissions = user->Permissions;
    reply.DaysToExpire = session.Server().Passwords().DaysToExpire(*user);
    // The language letter comes from the user's configuration. The language the client asked for
    // is kept only in dealer.Language.
    reply.Language = user->Russian ? 'R' : 'E';
    reply.ServerID = config.ServerID;
    reply.SessionID = dealer.SessionID;
    reply.TestSystem = user->TestSystem ? 'Y' : 'N';
    reply.UserName = user->Name;
    reply.UserEmail = user->Email;
    reply.FirmName = dealer.Firm->Name;
    reply.FirmShortName = dealer.Firm->ShortName;

    // The session is marked logged on before UpdateFirmStatus, because FirmSessions counts only
    // logged-on sessions. Passing this session as the cause keeps the status push away from the
    // dealer who just logged on.
    session.SetLoggedOn(std::move(dealer));
    session.Reply(request, reply.Encode());
    session.LogEvent(QStringLiteral("logon-ok"),
                     QStringLiteral("user=%1 firm=%2 session=%3 form=%4")
                         .arg(QuotedEventValue(user->ID), QuotedEventValue(reply.FirmID))
                         .arg(reply.SessionID)
                         .arg(logon->Hashed ? QStringLiteral("hashed") : QStringLiteral("plain")));
    session.Server().UpdateFirmStatus(reply.FirmID, &session);
}

// Registered as LoggedOnOnly, so before logon the table refuses it. After logon it gets an empty
// reply.
void HandleHeartbeat(TServerSession& session, const TKoviChatFrame& request)
{
    session.Reply(request);
}

void HandleLogoff(TServerSession& session, const TKoviChatFrame& request)
{
    // The reply goes out before Close.
    session.Reply(request);
    QString details;
    if (session.IsLoggedOn())
        details = QStringLiteral("user=") + QuotedEventValue(session.Logon().User->ID);
    session.LogEvent(QStringLiteral("logoff"), details);
    session.Close();
    // This runs after Close, so FirmSessions no longer counts this closing session. The firm goes
    // offline when this was its last dealer.
    if (session.IsLoggedOn())
        session.Server().UpdateFirmStatus(session.Logon().Firm->ID);
}

} // namespace

void AddConnectionCommands(TCommandTable& table)
{
    table.Add(cmMarkets, TCommandAccess::AnyTime, HandleMarkets);
    table.Add(cmLogon, TCommandAccess::AnyTime, HandleLogon);
    // A client that gives up before its logon may still say goodbye properly.
    table.Add(cmLogoff, TCommandAccess::AnyTime, HandleLogoff);
    // Heartbeats are accepted only after logon.
    table.Add(cmHeartbeat, TCommandAccess::LoggedOnOnly, HandleHeartbeat);
}
