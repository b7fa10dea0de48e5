#include "server/server_bodies.h"

#include <QCryptographicHash>

QByteArray DiscoveryProbe()
{
    QByteArray probe("DalorDealing");
    probe.append(char(2));
    probe.append(char(0));
    char version[4];
    WriteBE16(version, kProtocolMajor);
    WriteBE16(version + 2, kProtocolMinor);
    probe.append(version, 4);
    return probe;
}

QByteArray DiscoveryAnswer(quint16 tcpPort)
{
    QByteArray answer = DiscoveryProbe();
    char port[2];
    WriteBE16(port, int16_t(tcpPort));
    answer.append(port, 2);
    return answer;
}

std::optional<TLogonRequest> DecodeLogonRequest(const QByteArray& body)
{
    const char* b = body.constData();
    TLogonRequest r;
    if (body.size() == kLogonPlainSize) {
        r.MarketID = ReadFixedText(b, 12);
        r.UserID = ReadFixedText(b + 12, 12);
        r.Password = ReadFixedText(b + 24, kPlainPasswordWidth);
        r.VersionMajor = ReadBE16(b + 34);
        r.VersionMinor = ReadBE16(b + 36);
        return r;
    }
    if (body.size() == kLogonHashedSize) {
        r.Hashed = true;
        r.VersionMajor = ReadBE16(b);
        r.VersionMinor = ReadBE16(b + 2);
        r.MarketID = ReadFixedText(b + 4, 12);
        r.UserID = ReadFixedText(b + 16, 12);
        r.PasswordHash = body.mid(28, kPasswordDigestSize);
        r.Language = b[44];
        r.ClientID = ReadFixedText(b + 45, 60);
        return r;
    }
    return std::nullopt;
}

QByteArray LogonDigest(const QByteArray& salt, const QString& password, const QString& userID)
{
    const QByteArray inner =
        QCryptographicHash::hash(QByteArray(password.toUtf8() + userID.toUtf8()), QCryptographicHash::Md5);
    return QCryptographicHash::hash(QByteArray(salt + inner), QCryptographicHash::Md5);
}

QString PlainPasswordOnWire(const QString& password)
{
    // Written and read back with the field rules, so cutting and trailing blanks match the client.
    char field[kPlainPasswordWidth];
    WriteFixedText(field, kPlainPasswordWidth, password);
    return ReadFixedText(field, kPlainPasswordWidth);
}

QByteArray EncodeLogonReply(const TLogonReply& reply)
{
    QByteArray body(kLogonReplySize, '\0');
    char* b = body.data();
    WriteFixedText(b, 12, reply.FirmID);
    b[12] = reply.AccMode;
    WriteBE32(b + 13, reply.MaxMsgSize);
    WriteBE32(b + 17, reply.Permissions);
    WriteBE32(b + 21, reply.DaysToExpire);
    b[25] = reply.Language;
    WriteFixedText(b + 26, 30, reply.ServerID);
    WriteBE64(b + 56, reply.SessionID);
    b[64] = reply.TestSystem;
    WriteFixedText(b + 65, 60, reply.UserName);
    WriteFixedText(b + 125, 60, reply.UserEmail);
    WriteFixedText(b + 185, 48, reply.FirmName);
    WriteFixedText(b + 233, 12, reply.FirmShortName);
    return body;
}

QByteArray EncodeList(int recordSize, const std::vector<QByteArray>& records)
{
    QByteArray body(kListHeaderSize, '\0');
    WriteBE32(body.data(), int32_t(records.size()));
    WriteBE32(body.data() + 4, recordSize);
    body.reserve(kListHeaderSize + qsizetype(records.size()) * recordSize);
    for (const QByteArray& record : records) {
        Q_ASSERT(record.size() == recordSize);
        body.append(record);
    }
    return body;
}

QByteArray EncodeMarketRecord(const TMarketConfig& market)
{
    QByteArray record(kMarketRecordSize, '\0');
    WriteFixedText(record.data(), 12, market.ID);
    WriteFixedText(record.data() + 12, 60, market.Name);
    return record;
}
