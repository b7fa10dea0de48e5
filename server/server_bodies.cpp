/*
 * Server-side helpers around the shared bodies: turning either logon body into one request,
 * computing the two MD5 password digests, and checking text against fixed single-byte wire fields.
 */
#include "server/server_bodies.h"

#include "protocol/ansi.h"

#include <QCryptographicHash>

std::optional<TLogonRequest> DecodeLogonRequest(const QByteArray& body)
{
    // The plain form is tried first; a plain request leaves the hash, language and client id
    // empty.
    if (const auto plain = DecodeBody<TCMLogonPlain>(body))
        return TLogonRequest{false, plain->VersionMajor, plain->VersionMinor, plain->Market, plain->UserID,
                             plain->Password, {}, 0, {}};
    if (const auto hashed = DecodeBody<TCMLogonHashed>(body))
        return TLogonRequest{true, hashed->VersionMajor, hashed->VersionMinor, hashed->MarketID, hashed->UserID,
                             {}, hashed->PwdHash, hashed->Language, hashed->ClientID};
    return std::nullopt;
}

QByteArray PasswordDigest(const QString& password, const QString& userID)
{
    // The password comes before the user id; the order must match what clients hash.
    return QCryptographicHash::hash(QByteArray(password.toUtf8() + userID.toUtf8()), QCryptographicHash::Md5);
}

QByteArray SaltedDigest(const QByteArray& salt, const QByteArray& passwordDigest)
{
    return QCryptographicHash::hash(QByteArray(salt + passwordDigest), QCryptographicHash::Md5);
}

QString PlainPasswordOnWire(const QString& password)
{
    // Written and read back with the field rules, so cutting and trailing blanks match the client.
    char field[TCMLogonPlain::kPasswordWidth];
    WriteFixedText(field, TCMLogonPlain::kPasswordWidth, password);
    return ReadFixedText(field, TCMLogonPlain::kPasswordWidth);
}

QString WireTextProblem(const QString& text, int width)
{
    const QByteArray bytes = ansi::FromUnicode(text);
    // A text that changes on a round trip through Windows-1251 has characters with no code there.
    // The length is then checked on the encoded bytes.
    if (ansi::ToUnicode(bytes) != text)
        return QStringLiteral("has characters outside the Windows-1251 code page");
    if (bytes.size() > width)
        return QStringLiteral("is %1 characters long, at most %2 fit").arg(bytes.size()).arg(width);
    return {};
}
