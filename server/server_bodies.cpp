#include "server/server_bodies.h"

#include <QCryptographicHash>

QByteArray DiscoveryProbe()
{
    QByteArray probe("DalorDealing");
    probe.append(char(2));
    probe.append(char(0));
    char version[4];
    WriteBE16(version, kProtocolVersionMajor);
    WriteBE16(version + 2, kProtocolVersionMinor);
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
    if (const auto plain = DecodeBody<TCMLogonPlain>(body))
        return TLogonRequest{false, plain->VersionMajor, plain->VersionMinor, plain->Market, plain->UserID,
                             plain->Password, {}, 0, {}};
    if (const auto hashed = DecodeBody<TCMLogonHashed>(body))
        return TLogonRequest{true, hashed->VersionMajor, hashed->VersionMinor, hashed->MarketID, hashed->UserID,
                             {}, hashed->PwdHash, hashed->Language, hashed->ClientID};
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
    char field[TCMLogonPlain::kPasswordWidth];
    WriteFixedText(field, TCMLogonPlain::kPasswordWidth, password);
    return ReadFixedText(field, TCMLogonPlain::kPasswordWidth);
}
