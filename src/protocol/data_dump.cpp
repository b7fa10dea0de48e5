/*
 * Builds the text shown in the debug trace for a message body, chosen by command type and by
 * direction. DumpBody turns a null or empty body into an empty one. It then sends outgoing bodies
 * to DumpSent and successful incoming ones to DumpReceived, while failed replies are shown raw.
 * Each case prints header fields alone, decodes one record through Fixed, or walks a list through
 * List. Any body that does not decode falls back to its raw ANSI text.
 */
#include "protocol/data_dump.h"

#include "protocol/ansi.h"
#include "protocol/data_bodies.h"

#include <QLocale>
#include <QStringList>

namespace {

// This is the fallback for every body that does not decode or has no text of its own.
QString Raw(const char* body, int length) { return ansi::ToUnicode(body, length); }

// A zero byte is no letter at all; printing it would put a NUL into the console line.
QString Letter(char c) { return c ? ansi::ToUnicode(&c, 1) : QString(); }

// Uses the default QLocale's short format, so traces from machines with different locales print
// dates differently.
QString Date(const QDateTime& time) { return QLocale().toString(time, QLocale::ShortFormat); }

// Texts from the wire may hold "%1": every template is filled in one pass, numbers as texts.
template <class T>
QString N(T value)
{
    // Multi-argument arg() takes only strings, so numbers are turned into text here to join the
    // single arg call that fills a template.
    return QString::number(value);
}

QString CallID(const TChatMsgHdr& h) { return QStringLiteral("<call id: %1>").arg(h.Address); }

QString FirmText(const TFirmTable& f)
{
    return QStringLiteral("FirmID: %1, FirmName: %2, ShortName: %3").arg(f.FirmID, f.FirmName, f.ShortName);
}

QString UserAndFirm(const TCMUserBlock& u, const TFirmTable& f)
{
    return QStringLiteral("UserID: %1, UserName: %2, EMail: %3, ").arg(u.UserID, u.UserName, u.EMail) + FirmText(f);
}

// The text of a body that decodes as T, else the raw text.
template <class T, class Text>
QString Fixed(const char* body, int length, Text text)
{
    // When Decode yields nothing, the body is shown raw, so the formatter only ever sees a decoded
    // record.
    const std::optional<T> record = T::Decode(body, length);
    return record ? text(*record) : Raw(body, length);
}

// The envelope line, then one line per record that lies wholly inside the body.
template <class T, class Text>
QString List(const char* body, int length, Text text)
{
    // The envelope is read big-endian because the body here is still as it came off the wire.
    const TCMListReader list(body, length, loBigEndian);
    if (!list.HasEnvelope())
        return Raw(body, length);
    // Each record then follows on its own line, after a CRLF and two tabs.
    QString out = QStringLiteral("%1 records by %2 bytes").arg(list.RecCount()).arg(list.RecSize());
    for (const T& record : list.Records<T>())
        out += QStringLiteral("\r\n\t\t") + text(record);
    return out;
}

QString LogonRequest(const char* body, int length)
{
    // The plain logon is tried first, then the hashed one, and a body matching neither is shown
    // raw. Password and hash are never printed: only the fixed width constants stand in their
    // place.
    if (auto r = TCMLogonPlain::Decode(body, length))
        return QStringLiteral("Market: %1, UserID: %2, Password: <%3 bytes>, Version: %4.%5")
            .arg(r->Market, r->UserID, N(TCMLogonPlain::kPasswordWidth), N(r->VersionMajor), N(r->VersionMinor));
    if (auto r = TCMLogonHashed::Decode(body, length))
        return QStringLiteral("Version: %1.%2, MarketID: %3, UserID: %4, PwdHash: <%5 bytes>, Language: %6, ClientID: %7")
            .arg(N(r->VersionMajor), N(r->VersionMinor), r->MarketID, r->UserID, N(kPasswordDigestSize),
                 Letter(r->Language), r->ClientID);
    return Raw(body, length);
}

QString LogonReply(const TCMLogonReply& r)
{
    // "UserName: %sUserEmail" has no separator in the trace of record.
    return QStringLiteral("FirmID: %1, AccMode: %2, MaxMsgSize: %3, Permissions: %4, DaysToExpire: %5, "
                          "Language: %6, ServerID: %7, SessionID: %8, TestSystem: %9, ")
               .arg(r.FirmID, Letter(r.AccMode), N(r.MaxMsgSize), N(r.Permissions), N(r.DaysToExpire),
                    Letter(r.Language), r.ServerID, N(r.SessionID), Letter(r.TestSystem))
        + QStringLiteral("UserName: %1UserEmail: %2, FirmName: %3, FirmShortName: %4")
              .arg(r.UserName, r.UserEmail, r.FirmName, r.FirmShortName);
}

// "Cmd: %s", "Cmd: %s, <change list>" or "Cmd: %s, Text: %s".
QString Message(char cmd, const QString& text, bool hasText)
{
    QString out = QStringLiteral("Cmd: ") + Letter(cmd);
    if (!hasText)
        return out;
    // 'T' and 't' messages carry a ticket change list; every other command prints its text as it
    // is.
    if (cmd == 'T' || cmd == 't')
        return out + QStringLiteral(", ") + DumpChangeList(text);
    return out + QStringLiteral(", Text: ") + text;
}

QString TalkRecord(const TCMTalkTable& t)
{
    // "Status: %sFirm1" has no separator in the trace of record.
    return QStringLiteral("TalkNo: %1, StartDate: %2, Confirmed1: %3, Confirmed2: %4, Status: %5")
               .arg(N(t.TalkNo), Date(t.StartDate), Letter(t.Confirmed1), Letter(t.Confirmed2), Letter(t.Status))
        + QStringLiteral("Firm1: %1, Firm1Name: %2, Firm2: %3, Firm2Name: %4, Subject: %5, Direction: %6")
              .arg(t.Firm1.FirmID, t.Firm1.FirmName, t.Firm2.FirmID, t.Firm2.FirmName, t.Subject, Letter(t.Direction));
}

QString FileRecord(const TCMFileTable& f)
{
    return QStringLiteral("No: %1, MsgTime: %2, MarketID: %3, FirmShortName: %4, UserName: %5, Subject: %6, Path: %7")
        .arg(N(f.No), Date(f.MsgTime), f.MarketID, f.FirmShortName, f.UserName, f.Subject, f.Path);
}

QString TradeRecord(const TCMTradeTable& t)
{
    // "Firm1Name:%s" has no space in the trace of record.
    return QStringLiteral("TradeNo: %1, TradeDate: %2, Status: %3, DealType: %4, TalkNo: %5, ")
               .arg(N(t.TradeNo), Date(t.TradeDate), Letter(t.Status), t.DealType, N(t.TalkNo))
        + QStringLiteral("Firm1: %1, Firm1Name:%2, Firm2: %3, Firm2Name: %4")
              .arg(t.Firm.FirmID, t.Firm.FirmName, t.CpFirmID, t.CpFirmName);
}

// For requests without a body worth decoding, the header's Address is printed as the call, talk,
// file or trade number, or as the sequence number.
QString DumpSent(const TChatMsgHdr& h, const char* body, int length)
{
    switch (h.MsgType) {
    case cmLogon:
        return LogonRequest(body, length);
    case cmCall:
        return Fixed<TCMCall>(body, length, [](const TCMCall& c) -> QString {
            return QStringLiteral("UserID: %1, FirmID: %2, Subject: %3, Flags: %4")
                .arg(c.UserID, c.FirmID, c.Subject, CallFlagsText(c.Flags));
        });
    case cmHangup:
    case cmAnswer:
        return CallID(h);
    case cmMessage:
        // A one-byte body holds only the command letter; anything longer carries text.
        return Fixed<TCMMessage>(body, length, [length](const TCMMessage& m) -> QString {
            return Message(m.Cmd, m.Text, length > 1);
        });
    case cmTalks:
        return Fixed<TCMTalksRequest>(body, length, [](const TCMTalksRequest& r) -> QString {
            return QStringLiteral("TalkDate: %1").arg(Date(r.TalkDate));
        });
    case cmTalkBody:
        return QStringLiteral("TalkID: %1").arg(h.Address);
    case cmRefuseCall:
        return Fixed<TCMRefuseCall>(body, length, [](const TCMRefuseCall& r) -> QString {
            return QStringLiteral("Reason: %1").arg(r.Reason);
        });
    case cmFirmStatus:
        return QStringLiteral("<seqnum: %1>").arg(h.Address);
    case cmFileList:
        return Fixed<TCMFileListRequest>(body, length, [](const TCMFileListRequest& r) -> QString {
            return QStringLiteral("Path: %1").arg(r.Path);
        });
    case cmGetFile:
        return QStringLiteral("<file number %1>").arg(h.Address);
    case cmAsyncHello:
        // The salt itself is never printed, only its length.
        return QStringLiteral("<%1 bytes salt>").arg(length);
    case cmTrades:
        return Fixed<TCMTradesRequest>(body, length, [](const TCMTradesRequest& r) -> QString {
            return QStringLiteral("TradeDate: %1").arg(Date(r.TradeDate));
        });
    case cmTradeBody:
        return QStringLiteral("TradeNo: %1").arg(h.Address);
    default:
        return Raw(body, length);
    }
}

QString TalkNoText(const TCMAnswerReply& r) { return QStringLiteral("TalkNo: %1").arg(r.TalkNo); }

// Handles only successful incoming replies, since DumpBody has already diverted failed ones.
QString DumpReceived(const TChatMsgHdr& h, const char* body, int length)
{
    switch (h.MsgType) {
    case cmLogon:
        return Fixed<TCMLogonReply>(body, length, LogonReply);
    case cmCall:
    case cmHangup:
    case cmAsyncRingStop:
    case cmAsyncHangup:
        return CallID(h);
    case cmAsyncRingStart:
        return Fixed<TCMRingStart>(body, length, [](const TCMRingStart& r) -> QString {
            return UserAndFirm(r.Caller, r.Firm)
                + QStringLiteral(", Subject: %1, Flags: %2").arg(r.Subject, CallFlagsText(r.Flags));
        });
    case cmAnswer:
    case cmRefuseCall:
        // Answer and refusal replies share one body layout, traced as the talk number alone.
        return Fixed<TCMAnswerReply>(body, length, TalkNoText);
    case cmAsyncPickup:
        // h is captured by reference, which holds because Fixed calls the lambda before returning.
        return Fixed<TCMPickup>(body, length, [&h](const TCMPickup& p) -> QString {
            return CallID(h) + QStringLiteral(", TalkNo: %1, ").arg(p.TalkNo) + UserAndFirm(p.Dealer, p.Firm);
        });
    case cmAsyncMessage:
        return Fixed<TCMAsyncMessage>(body, length, [length](const TCMAsyncMessage& m) -> QString {
            // Text is present only when the body runs past the fixed head.
            return Message(m.Cmd, m.Text, length > TCMAsyncMessage::kHeadSize)
                + QStringLiteral(", TimeStamp: %1").arg(Date(m.TimeStamp));
        });
    case cmTalks:
        return List<TCMTalkTable>(body, length, TalkRecord);
    case cmTalkBody:
        // Talk bodies are not decoded; only the id and the byte count are traced.
        return QStringLiteral("TalkID: %1, Len: %2").arg(h.Address).arg(length);
    case cmFirms:
        return List<TFirmTable>(body, length, FirmText);
    case cmAsyncCallRefused:
        return Fixed<TCMCallRefused>(body, length, [](const TCMCallRefused& r) -> QString {
            return QStringLiteral("TalkNo: %1, Why: %2").arg(r.TalkNo).arg(r.Why);
        });
    case cmFirmStatus:
        return List<TCMFirmStatusTable>(body, length, [](const TCMFirmStatusTable& s) -> QString {
            return QStringLiteral("FirmID: %1, Online: %2").arg(s.FirmID, Letter(s.Online));
        });
    case cmFileList:
        return List<TCMFileTable>(body, length, FileRecord);
    case cmGetFile:
        return QStringLiteral("<file number %1, size: %2 bytes>").arg(h.Address).arg(length);
    case cmAsyncHello:
        return QStringLiteral("<%1 bytes salt>").arg(length);
    case cmTrades:
        return List<TCMTradeTable>(body, length, TradeRecord);
    case cmTradeBody:
        // The whole trade body, ticket included, is printed as ANSI text.
        return QStringLiteral("TradeNo: %1, Data: %2").arg(h.Address).arg(Raw(body, length));
    default:
        return Raw(body, length);
    }
}

} // namespace

QString DumpChangeList(const QString& text)
{
    // Entries are split on char 3 and fields on char 4. For example,
    // "Price<4>OLD<4>10<4>NEW<4>12<3>" gives one entry and prints "Price: 10->12".
    QStringList entries = text.split(QChar(3));
    if (entries.size() > 1 && entries.last().isEmpty())
        entries.removeLast(); // a closing 3 ends the last entry, it does not start another
    QStringList lines;
    // An empty text yields one empty entry, which fails the check below and comes back unchanged.
    for (const QString& entry : entries) {
        const QStringList f = entry.split(QChar(4));
        // One malformed entry returns the whole text unchanged rather than a partial list.
        if (f.size() != 5 || f[1] != u"OLD" || f[3] != u"NEW")
            return text;
        lines << QStringLiteral("%1: %2->%3").arg(f[0], f[2], f[4]);
    }
    return lines.join(QStringLiteral(", "));
}

QString DumpBody(bool incoming, const TChatMsgHdr& header, const char* body, int length)
{
    // A null body or a non-positive length becomes an empty string of length 0, so every path
    // below gets a real pointer.
    if (!body || length <= 0) {
        body = "";
        length = 0;
    }
    // Outgoing messages are traced whatever their flags.
    if (!incoming)
        return DumpSent(header, body, length);
    // A failed reply carries the server's error text instead of the body.
    if (header.Flags != cfOk)
        return Raw(body, length);
    return DumpReceived(header, body, length);
}
