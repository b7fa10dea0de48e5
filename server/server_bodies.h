#pragma once
// Bodies as the server reads and writes them: plain data in, bytes out, no sockets. Each command
// family adds its readers and writers here, next to the ones it needs.

#include "server/server_config.h"

#include "protocol/data.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The protocol version a logon must carry.
constexpr int kProtocolMajor = 6;
constexpr int kProtocolMinor = 4;

constexpr int kLogonPlainSize = 38;
constexpr int kLogonHashedSize = 105;
constexpr int kLogonReplySize = 245;
constexpr int kMarketRecordSize = 72;
constexpr int kSaltSize = 8;
constexpr int kPasswordDigestSize = 16;
constexpr int kPlainPasswordWidth = 10;

// The UDP probe a client broadcasts to find the server, and the answer that carries the TCP port.
QByteArray DiscoveryProbe();
QByteArray DiscoveryAnswer(quint16 tcpPort);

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

// The digest a client sends in the hashed logon: MD5(salt + MD5(UTF-8 password + UTF-8 user id)).
QByteArray LogonDigest(const QByteArray& salt, const QString& password, const QString& userID);

// The plain password as it survives the client's 10-byte field.
QString PlainPasswordOnWire(const QString& password);

struct TLogonReply {
    QString FirmID;
    char AccMode = 'N';
    int MaxMsgSize = kMaxMsgLen;
    int Permissions = 0;
    int DaysToExpire = 0;
    char Language = 'E';
    QString ServerID;
    qint64 SessionID = 0;
    char TestSystem = 'N';
    QString UserName;
    QString UserEmail;
    QString FirmName;
    QString FirmShortName;
};

QByteArray EncodeLogonReply(const TLogonReply& reply);

// A list reply: the envelope (record count and size, BE int32) and the records back to back.
QByteArray EncodeList(int recordSize, const std::vector<QByteArray>& records);

QByteArray EncodeMarketRecord(const TMarketConfig& market);
