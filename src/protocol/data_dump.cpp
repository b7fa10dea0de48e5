#include "protocol/data_dump.h"

#include "protocol/ansi.h"

namespace {

QString Raw(const char* body, int length) { return ansi::ToUnicode(body, length); }
QString Text(const char* p, int width) { return ReadFixedText(p, width); }
QString Letter(char c) { return QString(QChar(ansi::ToUnicode(&c, 1).front())); }

QString DumpLogonRequest(const char* b, int length)
{
    if (length == 38)
        return QStringLiteral("Market: %1, UserID: %2, Password: <%3 bytes>, Version: %4.%5")
            .arg(Text(b, 12), Text(b + 12, 12)).arg(10).arg(ReadBE16(b + 34)).arg(ReadBE16(b + 36));
    if (length == 105)
        return QStringLiteral("Version: %1.%2, MarketID: %3, UserID: %4, PwdHash: <%5 bytes>, Language: %6, ClientID: %7")
            .arg(ReadBE16(b)).arg(ReadBE16(b + 2)).arg(Text(b + 4, 12), Text(b + 16, 12)).arg(16)
            .arg(Letter(b[44]), Text(b + 45, 60));
    return Raw(b, length);
}

QString DumpLogonReply(const char* b, int length)
{
    if (length != 245)
        return Raw(b, length);
    return QStringLiteral("FirmID: %1, AccMode: %2, MaxMsgSize: %3, Permissions: %4, DaysToExpire: %5, "
                          "Language: %6, ServerID: %7, SessionID: %8, TestSystem: %9, ")
               .arg(Text(b, 12), Letter(b[12])).arg(ReadBE32(b + 13)).arg(ReadBE32(b + 17)).arg(ReadBE32(b + 21))
               .arg(Letter(b[25]), Text(b + 26, 30)).arg(ReadBE64(b + 56)).arg(Letter(b[64]))
        + QStringLiteral("UserName: %1UserEmail: %2, FirmName: %3, FirmShortName: %4")
              .arg(Text(b + 65, 60), Text(b + 125, 60), Text(b + 185, 48), Text(b + 233, 12));
}

} // namespace

QString DumpBody(bool incoming, const TChatMsgHdr& header, const char* body, int length)
{
    switch (header.MsgType) {
    case cmLogon:
        return incoming ? DumpLogonReply(body, length) : DumpLogonRequest(body, length);
    case cmAsyncHello:
        return QStringLiteral("<%1 bytes salt>").arg(length);
    default:
        return Raw(body, length);
    }
}
