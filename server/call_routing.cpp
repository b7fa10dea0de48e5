/*
 * Helpers shared by the call and talk handlers: a party taken from a session's logon, the current
 * time in Unix seconds, error texts and replies for failed call commands, pushing one changed talk
 * record to both firms' sessions, and formatting a command letter for the log.
 */
#include "server/call_routing.h"

#include "server/dealing_server.h"
#include "server/server_session.h"

#include <QDateTime>

#include <set>

TTalkParty PartyOf(const TServerSession& session)
{
    // Both pointers come straight from the session's logon; nothing is copied.
    return {session.Logon().User, session.Logon().Firm};
}

qint64 ServerNow()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString NoCallText(const TCallBoard& calls, int id)
{
    // The board's ended set is what separates a call that ended from an id that was never given.
    return calls.HasEnded(id) ? QStringLiteral("Call #%1 has ended").arg(id) : QStringLiteral("Unknown call #%1").arg(id);
}

void FailCallCommand(TServerSession& session, const TKoviChatFrame& request, const QString& text)
{
    // The error reply goes first; the log line then names the command, the address it carried and
    // the quoted text.
    session.ReplyError(request, text);
    session.LogEvent(QStringLiteral("call-command-failed"),
                     QStringLiteral("command=%1 address=%2 reason=%3")
                         .arg(CommandName(request.MsgType()))
                         .arg(request.Header.Address)
                         .arg(QuotedEventValue(text)));
}

void PushTalkChange(TDealingServer& server, int talkNo)
{
    const TTalkRegistry& talks = server.Talks();
    // A single record is encoded as a one-element list, the same layout a full talk list uses.
    const TCMTalkTable record = talks.Record(talkNo);
    const QByteArray body = EncodeList(std::vector<TCMTalkTable>{record});
    // A talk within one firm names it twice; its dealers get the record once.
    std::set<TServerSession*> dealers;
    for (const QString& firmID : {record.Firm1.FirmID, record.Firm2.FirmID}) {
        for (TServerSession* session : server.FirmSessions(firmID))
            dealers.insert(session);
    }
    // Every session is sent the registry's current sequence number as Address, so a dealer holding
    // it is current up to this change.
    for (TServerSession* session : dealers)
        session->SendAsync(cmTalks, body, talks.SeqNum());
    server.LogEvent(QStringLiteral("talk-status talk=%1 status=%2 seq=%3 pushed=%4")
                        .arg(talkNo)
                        .arg(QChar::fromLatin1(record.Status))
                        .arg(talks.SeqNum())
                        .arg(dealers.size()));
}

QString EventLetter(char letter)
{
    // The char is cast to uchar first so high bytes are not negative. Codes 33 to 126 are quoted
    // as the letter itself; space and all others come out as hex, so '\n' gives "0x0a".
    const auto code = uchar(letter);
    if (code > 32 && code < 127)
        return QuotedEventValue(QString(QChar::fromLatin1(letter)));
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}
