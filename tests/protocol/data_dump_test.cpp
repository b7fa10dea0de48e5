/*
 * Checks the readable text that DumpBody makes of a message body for each command and direction,
 * and DumpChangeList on its own. A local helper builds an uncompressed header whose lengths equal
 * the body size, so each case only gives direction, command, body, header address and the expected
 * text. Bodies come from the protocol's own Encode and EncodeList, so the cases follow the wire
 * layout rather than hand-made bytes. Dates are formatted with the current locale, so the
 * expectations hold wherever the tests run. The last test feeds truncated, malformed and random
 * bodies to the dump, so a sanitizer can catch any read past a body's end.
 */
#include "protocol/data_bodies.h"
#include "protocol/data_dump.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QDateTime kWhen(QDate(2024, 3, 15), QTime(10, 30, 5));
// These firm and user blocks are reused across many cases; the Cyrillic firm name checks text that
// must pass through the code page and back.
const TFirmTable kBankA{QStringLiteral("BANKA"), QStringLiteral("Банк А"), QStringLiteral("BNKA")};
const TFirmTable kBankB{QStringLiteral("BANKB"), QStringLiteral("Bank B"), QStringLiteral("BNKB")};
const TCMUserBlock kPetrov{QStringLiteral("PETROV"), QStringLiteral("Petr Petrov"), QStringLiteral("p@b.ru")};

// Formats with the default QLocale's short format, the same form the dump gives timestamps, so the
// expectations do not depend on the machine's locale.
QString Date(const QDateTime& t) { return QLocale().toString(t, QLocale::ShortFormat); }

// Both header lengths equal the body size, which marks the body as not compressed. Flags default
// to cfOk, so the command's own layout is used rather than the raw server text shown for cfBad.
QString Dump(bool incoming, TChatMsgType cmd, const QByteArray& body, int address = 0, uint8_t flags = cfOk)
{
    TChatMsgHdr h;
    h.MsgType = cmd;
    h.Flags = flags;
    h.Address = address;
    h.MsgLen = h.UncLen = int(body.size());
    return DumpBody(incoming, h, body.constData(), int(body.size()));
}

// Fields joined by byte 4, entries by byte 3.
QString Changes(const QList<QStringList>& entries)
{
    QStringList joined;
    for (const QStringList& fields : entries)
        joined << fields.join(QChar(4));
    return joined.join(QChar(3));
}

// One five-field entry, which the dump expands to "rate: 1.5->1.6" inside message text.
const QString kRateChange = Changes({{QStringLiteral("rate"), QStringLiteral("OLD"), QStringLiteral("1.5"),
                                      QStringLiteral("NEW"), QStringLiteral("1.6")}});

} // namespace

// Each row pairs one command in one direction with a body. Where the body's size does not fit the
// layout the command expects in that direction, as with "short", "ring", "ok" and "wrong size",
// the dump falls back to showing the body as plain text.
TEST(DumpBody, EachCommandAndDirection)
{
    const bool in = true, out = false;
    const TCMTalkTable talk{501, kWhen, {}, 'Y', 0, 'A', kPetrov, kBankA, kPetrov, kBankB, QStringLiteral("USD/RUB"), 'O', 0};
    TCMTradeTable trade;
    trade.TradeNo = 77;
    trade.TradeDate = kWhen;
    trade.Status = 'w';
    trade.DealType = QStringLiteral("FX");
    trade.TalkNo = 501;
    trade.Firm = kBankA;
    trade.CpFirmID = QStringLiteral("BANKC");
    trade.CpFirmName = QStringLiteral("Bank C");
    trade.CpFirmShort = QStringLiteral("BNKC");
    const TCMLogonReply reply{QStringLiteral("BANKA"), 'N', 500000, 7, 30, 'R', QStringLiteral("SRV"), 123456789012LL, 'Y',
                              QStringLiteral("Ivan"), QStringLiteral("i@a.ru"), QStringLiteral("Банк А"), QStringLiteral("BNKA")};
    struct Case {
        bool incoming;
        TChatMsgType cmd;
        QByteArray body;
        int address;
        QString expected;
    };
    // Some patterns recur. Requests with no body show the header address in angle brackets,
    // labelled per command as call id, seqnum or file number. List replies start with "N records
    // by S bytes", and each record follows a CRLF and two tabs; for example, two 72-byte firms
    // give "2 records by 72 bytes". The plain logon password appears only as its byte count. A
    // change list inside a message is expanded to old->new.
    const Case cases[] = {
        {out, cmLogon, TCMLogonPlain{QStringLiteral("DEAL"), QStringLiteral("IVANOV"), QStringLiteral("pw")}.Encode(), 0,
         QStringLiteral("Market: DEAL, UserID: IVANOV, Password: <10 bytes>, Version: 6.4")},
        {out, cmLogon,
         TCMLogonHashed{6, 4, QStringLiteral("DEAL"), QStringLiteral("IVANOV"), QByteArray(16, 'h'), 'E', QStringLiteral("Kovi 1.0")}.Encode(),
         0, QStringLiteral("Version: 6.4, MarketID: DEAL, UserID: IVANOV, PwdHash: <16 bytes>, Language: E, ClientID: Kovi 1.0")},
        {out, cmLogon, QByteArray("short"), 0, QStringLiteral("short")},
        {in, cmLogon, reply.Encode(), 0,
         QStringLiteral("FirmID: BANKA, AccMode: N, MaxMsgSize: 500000, Permissions: 7, DaysToExpire: 30, Language: R, "
                        "ServerID: SRV, SessionID: 123456789012, TestSystem: Y, UserName: IvanUserEmail: i@a.ru, "
                        "FirmName: Банк А, FirmShortName: BNKA")},
        {out, cmCall, TCMCall{{}, QStringLiteral("BANKB"), QStringLiteral("USD/RUB"), 1}.Encode(), 0,
         QStringLiteral("UserID: , FirmID: BANKB, Subject: USD/RUB, Flags: [cfHardWord]")},
        {in, cmCall, {}, 17, QStringLiteral("<call id: 17>")},
        {out, cmHangup, {}, 17, QStringLiteral("<call id: 17>")},
        {in, cmHangup, {}, 17, QStringLiteral("<call id: 17>")},
        {out, cmAsyncRingStart, QByteArray("ring"), 17, QStringLiteral("ring")},
        {in, cmAsyncRingStart, TCMRingStart{kPetrov, kBankB, QStringLiteral("USD/RUB"), 0}.Encode(), 17,
         QStringLiteral("UserID: PETROV, UserName: Petr Petrov, EMail: p@b.ru, FirmID: BANKB, FirmName: Bank B, "
                        "ShortName: BNKB, Subject: USD/RUB, Flags: []")},
        {in, cmAsyncRingStop, {}, 17, QStringLiteral("<call id: 17>")},
        {in, cmAsyncHangup, {}, 17, QStringLiteral("<call id: 17>")},
        {out, cmAnswer, {}, 17, QStringLiteral("<call id: 17>")},
        {in, cmAnswer, TCMAnswerReply{501}.Encode(), 17, QStringLiteral("TalkNo: 501")},
        {in, cmAsyncPickup, TCMPickup{501, kPetrov, kBankB}.Encode(), 17,
         QStringLiteral("<call id: 17>, TalkNo: 501, UserID: PETROV, UserName: Petr Petrov, EMail: p@b.ru, "
                        "FirmID: BANKB, FirmName: Bank B, ShortName: BNKB")},
        {out, cmMessage, TCMMessage{'P', {}}.Encode(), 17, QStringLiteral("Cmd: P")},
        {out, cmMessage, TCMMessage{'M', QStringLiteral("Привет")}.Encode(), 17, QStringLiteral("Cmd: M, Text: Привет")},
        {out, cmMessage, TCMMessage{'t', kRateChange}.Encode(), 17, QStringLiteral("Cmd: t, rate: 1.5->1.6")},
        {in, cmMessage, QByteArray("ok"), 17, QStringLiteral("ok")},
        {in, cmAsyncMessage, TCMAsyncMessage{kWhen, 'P', {}}.Encode(), 17,
         QStringLiteral("Cmd: P, TimeStamp: ") + Date(kWhen)},
        {in, cmAsyncMessage, TCMAsyncMessage{kWhen, 'M', QStringLiteral("Hi")}.Encode(), 17,
         QStringLiteral("Cmd: M, Text: Hi, TimeStamp: ") + Date(kWhen)},
        {in, cmAsyncMessage, TCMAsyncMessage{kWhen, 'T', kRateChange}.Encode(), 17,
         QStringLiteral("Cmd: T, rate: 1.5->1.6, TimeStamp: ") + Date(kWhen)},
        {out, cmTalks, TCMTalksRequest{}.Encode(), 0, QStringLiteral("TalkDate: ")},
        {in, cmTalks, EncodeList(std::vector<TCMTalkTable>{talk}), 3,
         QStringLiteral("1 records by 466 bytes\r\n\t\tTalkNo: 501, StartDate: %1, Confirmed1: Y, Confirmed2: , Status: A"
                        "Firm1: BANKA, Firm1Name: Банк А, Firm2: BANKB, Firm2Name: Bank B, Subject: USD/RUB, Direction: O")
             .arg(Date(kWhen))},
        {out, cmTalkBody, {}, 501, QStringLiteral("TalkID: 501")},
        {in, cmTalkBody, QByteArray("abc"), 501, QStringLiteral("TalkID: 501, Len: 3")},
        {out, cmFirms, {}, 0, QString()},
        {in, cmFirms, EncodeList(std::vector<TFirmTable>{kBankA, kBankB}), 0,
         QStringLiteral("2 records by 72 bytes"
                        "\r\n\t\tFirmID: BANKA, FirmName: Банк А, ShortName: BNKA"
                        "\r\n\t\tFirmID: BANKB, FirmName: Bank B, ShortName: BNKB")},
        {out, cmRefuseCall, TCMRefuseCall{QStringLiteral("busy")}.Encode(), 17, QStringLiteral("Reason: busy")},
        {in, cmRefuseCall, TCMRefuseCallReply{501}.Encode(), 17, QStringLiteral("TalkNo: 501")},
        {in, cmAsyncCallRefused, TCMCallRefused{501, QStringLiteral("busy")}.Encode(), 17,
         QStringLiteral("TalkNo: 501, Why: busy")},
        {out, cmFirmStatus, {}, 9, QStringLiteral("<seqnum: 9>")},
        {in, cmFirmStatus, EncodeList(std::vector<TCMFirmStatusTable>{{QStringLiteral("BANKB"), 'A'}}), 10,
         QStringLiteral("1 records by 13 bytes\r\n\t\tFirmID: BANKB, Online: A")},
        {out, cmFileList, TCMFileListRequest{}.Encode(), 0, QStringLiteral("Path: ")},
        {in, cmFileList,
         EncodeList(std::vector<TCMFileTable>{{42, kWhen, QStringLiteral("DEAL"), QStringLiteral("BNKA"), QStringLiteral("Ivan"),
                                               QStringLiteral("rates.txt"), QStringLiteral("docs")}}),
         1,
         QStringLiteral("1 records by 156 bytes\r\n\t\tNo: 42, MsgTime: %1, MarketID: DEAL, FirmShortName: BNKA, "
                        "UserName: Ivan, Subject: rates.txt, Path: docs")
             .arg(Date(kWhen))},
        {out, cmGetFile, {}, 3, QStringLiteral("<file number 3>")},
        {in, cmGetFile, QByteArray("data"), 3, QStringLiteral("<file number 3, size: 4 bytes>")},
        {in, cmAsyncHello, QByteArray(8, '\x7f'), 0, QStringLiteral("<8 bytes salt>")},
        {out, cmTrades, TCMTradesRequest{}.Encode(), 0, QStringLiteral("TradeDate: ")},
        {in, cmTrades, EncodeList(std::vector<TCMTradeTable>{trade}), 4,
         QStringLiteral("1 records by 718 bytes\r\n\t\tTradeNo: 77, TradeDate: %1, Status: w, DealType: FX, TalkNo: 501, "
                        "Firm1: BANKA, Firm1Name:Банк А, Firm2: BANKC, Firm2Name: Bank C")
             .arg(Date(kWhen))},
        {out, cmTradeBody, {}, 77, QStringLiteral("TradeNo: 77")},
        {in, cmTradeBody, QByteArray(R"({"a":1})"), 77, QStringLiteral(R"(TradeNo: 77, Data: {"a":1})")},
        {out, cmHeartbeat, QByteArray("ping"), 0, QStringLiteral("ping")},
        {in, cmAsyncAdminMsg, QByteArray("\xc4\xe0"), 0, QStringLiteral("Да")},
        {out, cmCall, QByteArray("wrong size"), 0, QStringLiteral("wrong size")},
    };
    for (const Case& c : cases) {
        // The trace names the direction and the command, so a failing row can be told apart from
        // the many that this one loop checks.
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2").arg(c.incoming ? "<-" : "->", CommandName(c.cmd))));
        EXPECT_EQ(Dump(c.incoming, c.cmd, c.body, c.address), c.expected);
    }
}

// With cfBad, a reply is shown as the server's text even for commands whose success layout is a
// list or a fixed record. Here 13 bytes of text under cmFirms are not parsed as a list envelope.
TEST(DumpBody, FailedReplyShowsTheServerText)
{
    EXPECT_EQ(Dump(true, cmFirms, QByteArray("Access denied"), 0, cfBad), QStringLiteral("Access denied"));
    EXPECT_EQ(Dump(true, cmAnswer, QByteArray("Gone"), 0, cfBad), QStringLiteral("Gone"));
}

// Server strings that hold %1..%5 must come out verbatim. With chained QString::arg, a later
// substitution would replace such a mark inside a value inserted earlier. Both directions are
// checked, with marks numbered both below and above the fields that follow them.
TEST(DumpBody, PlaceMarksInServerTextsStayAsTheyAre)
{
    const TCMLogonReply reply{QStringLiteral("F%3"), 'N', 1000, 7, 30, 'R', QStringLiteral("S%1"), 5, 'Y',
                              QStringLiteral("%2"), QStringLiteral("m@a.ru"), QStringLiteral("Bank"), QStringLiteral("B")};
    const QString dump = Dump(true, cmLogon, reply.Encode(), 0);
    EXPECT_TRUE(dump.startsWith(QStringLiteral("FirmID: F%3, AccMode: N, MaxMsgSize: 1000, Permissions: 7, "
                                               "DaysToExpire: 30, Language: R, ServerID: S%1, SessionID: 5, ")))
        << dump.toStdString();
    EXPECT_EQ(Dump(false, cmLogon, TCMLogonPlain{QStringLiteral("D%5"), QStringLiteral("U%4"), QStringLiteral("pw")}.Encode(), 0),
              QStringLiteral("Market: D%5, UserID: U%4, Password: <10 bytes>, Version: 6.4"));
}

// A change entry has exactly five fields: name, OLD, old value, NEW, new value. Valid entries
// become "name: old->new" and are joined with ", ". Any entry that breaks this form makes the
// whole text come back unchanged, not just that entry.
TEST(DumpBody, ChangeListFormsAndFallbacks)
{
    const QStringList side{QStringLiteral("SELL_BUY"), QStringLiteral("OLD"), QStringLiteral("SELL"), QStringLiteral("NEW"),
                           QStringLiteral("BUY")};
    // An empty old value is kept, giving "DETAILS1: ->X".
    const QStringList details{QStringLiteral("DETAILS1"), QStringLiteral("OLD"), QString(), QStringLiteral("NEW"),
                              QStringLiteral("X")};
    const QStringList rate{QStringLiteral("rate"), QStringLiteral("OLD"), QStringLiteral("1.5"), QStringLiteral("NEW"),
                           QStringLiteral("1.6")};
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    // mid(0, 4) drops the new value, leaving name, OLD, 1.5 and NEW.
    const QString fourFields = Changes({rate.mid(0, 4)});
    const QString misspelled = Changes({{QStringLiteral("rate"), QStringLiteral("WAS"), QStringLiteral("1.5"),
                                         QStringLiteral("NEW"), QStringLiteral("1.6")}});
    const QString oneBad = Changes({rate, rate.mid(0, 4)});
    // A trailing entry separator is ignored rather than read as an empty, invalid entry.
    const Case cases[] = {
        {"one entry", Changes({rate}), QStringLiteral("rate: 1.5->1.6")},
        {"entries joined", Changes({rate, side, details}),
         QStringLiteral("rate: 1.5->1.6, SELL_BUY: SELL->BUY, DETAILS1: ->X")},
        {"closing entry mark", Changes({rate}) + QChar(3), QStringLiteral("rate: 1.5->1.6")},
        {"four fields", fourFields, fourFields},
        {"not OLD", misspelled, misspelled},
        {"one bad entry spoils all", oneBad, oneBad},
        {"plain text", QStringLiteral("1.5 ok"), QStringLiteral("1.5 ok")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DumpChangeList(c.text), c.expected) << c.name;
}

// Runs each list command through every prefix of a list body and through hostile envelopes. Only
// the record lines that can be printed are checked, and the envelope numbers must be echoed
// exactly as given.
TEST(DumpBody, TruncatedAndGarbageListsStayInsideTheBody)
{
    const TChatMsgType lists[] = {cmTalks, cmFirms, cmFirmStatus, cmFileList, cmTrades};
    for (TChatMsgType cmd : lists) {
        SCOPED_TRACE(qPrintable(CommandName(cmd)));
        // ReplySize gives the fixed record length that this command's list uses.
        const int recordSize = ReplySize(cmd);
        // Two whole records and half of a third, while the envelope claims five.
        QByteArray body(8 + recordSize * 5 / 2, 'A');
        // The envelope is a big-endian record count followed by a big-endian record size, 8 bytes
        // in all, ahead of the records.
        WriteBE32(body.data(), 5);
        WriteBE32(body.data() + 4, recordSize);
        // Lengths 0 to 7 are included, where not even the envelope fits. Those only have to dump
        // without fault, so their lines are not counted.
        for (int length = 0; length <= body.size(); ++length) {
            // A copy of exactly `length` bytes, so a sanitizer sees any read beyond it.
            const QByteArray piece = body.left(length);
            const QString text = Dump(true, cmd, piece);
            if (length >= 8) {
                // Only whole records are printed. For cmFirmStatus, with 13-byte records, the body
                // is 8 + 65/2 = 40 bytes. At length 40 there are (40 - 8) / 13 = 2 lines, not the
                // five that the envelope claims.
                EXPECT_EQ(text.count(QStringLiteral("\r\n")), (length - 8) / recordSize) << length;
            }
        }
        // The envelopes hold negative, zero and extreme counts and sizes, plus a size of 1 that
        // matches no record. Each body holds exactly one record's worth of 0xFF bytes.
        const int32_t envelopes[][2] = {{-1, recordSize}, {1, 0}, {1, -1}, {INT32_MAX, 1}, {1, INT32_MAX},
                                        {INT32_MIN, INT32_MIN}, {3, 1}};
        for (const auto& e : envelopes) {
            QByteArray garbage(8 + recordSize, '\xff');
            WriteBE32(garbage.data(), e[0]);
            WriteBE32(garbage.data() + 4, e[1]);
            // The values go in signed, so {-1, recordSize} must print "-1 records by ..." rather
            // than a reinterpreted unsigned number.
            EXPECT_TRUE(Dump(true, cmd, garbage).startsWith(QStringLiteral("%1 records by %2 bytes").arg(e[0]).arg(e[1])));
        }
    }

    // Random bodies of 0 to 799 bytes cover every type from 0 to kMaxMsgType, with alternating
    // direction and a varying address. The result is discarded, so this fails only on a crash or a
    // sanitizer report.
    for (int round = 0; round < 2000; ++round) {
        QByteArray noise(QRandomGenerator::global()->bounded(800), Qt::Uninitialized);
        for (char& c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        Dump(round % 2, TChatMsgType(round % (kMaxMsgType + 1)), noise, round);
    }
}
