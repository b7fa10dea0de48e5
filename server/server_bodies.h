#pragma once
// What the server adds to the shared bodies: one view of the two logon
// forms, and the password checks. The bodies themselves are protocol/data_bodies.h.

#include "protocol/data_bodies.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A cmLogon request in either of its two forms.
struct TLogonRequest {
    bool Hashed = false;
    int VersionMajor = 0;
    int VersionMinor = 0;
    QString MarketID;
    QString UserID;
    QString Password;         // plain form: as it arrived, at most 10 single-byte characters
    QByteArray PasswordHash;  // hashed form: 16 bytes
    char Language = 0;        // hashed form: first letter of the client's interface language
    QString ClientID;         // hashed form
};

// Empty when the body is neither 38 nor 105 bytes long.
std::optional<TLogonRequest> DecodeLogonRequest(const QByteArray& body);

// The unsalted digest of a password: MD5(UTF-8 password + UTF-8 user id). A password change
// carries the new password only in this form.
QByteArray PasswordDigest(const QString& password, const QString& userID);
// What a client sends in the hashed logon and as the old password of a change: MD5(salt + digest).
QByteArray SaltedDigest(const QByteArray& salt, const QByteArray& passwordDigest);

// The plain password as it survives the client's 10-byte field.
QString PlainPasswordOnWire(const QString& password);

// Why `text` cannot travel in a fixed field of `width` Windows-1251 bytes ("has characters
// outside the Windows-1251 code page", "is 70 characters long, at most 60 fit"); empty when it can.
QString WireTextProblem(const QString& text, int width);
