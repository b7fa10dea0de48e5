#pragma once
// Every message body as plain data with an encoder and a decoder; nothing here touches a socket.
// This header holds the connection, account, firm and file bodies and brings in the call and
// talk bodies and the trade bodies, so including it gives them all.

#include "protocol/data_bodies_shared.h"
#include "protocol/data_bodies_talks.h"
#include "protocol/data_bodies_trades.h"

// The protocol version a logon and the discovery probe carry.
constexpr int kProtocolVersionMajor = 6;
constexpr int kProtocolVersionMinor = 4;

constexpr int kPasswordDigestSize = 16;

// ---- connection ------------------------------------------------------------------------------

// The 18-byte UDP probe a client sends to find the server, and the 20-byte answer: the probe
// repeated, then the server's TCP port (BE int16).
constexpr int kDiscoveryProbeSize = 18;
constexpr int kDiscoveryAnswerSize = 20;
QByteArray DiscoveryProbe();
QByteArray DiscoveryAnswer(quint16 tcpPort);

// cmLogon request when no greeting (and so no salt) arrived.
struct TCMLogonPlain {
    static constexpr int kSize = 38;
    static constexpr int kPasswordWidth = 10;
    QString Market;
    QString UserID;
    QString Password; // cut at 10 single-byte characters on the wire
    int VersionMajor = kProtocolVersionMajor;
    int VersionMinor = kProtocolVersionMinor;

    void WriteTo(char* p) const;
    static TCMLogonPlain ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMLogonPlain> Decode(const char* data, int length) { return DecodeFixed<TCMLogonPlain>(data, length); }
    bool operator==(const TCMLogonPlain&) const = default;
};

// cmLogon request after a greeting: the password travels as a salted digest.
struct TCMLogonHashed {
    static constexpr int kSize = 105;
    int VersionMajor = kProtocolVersionMajor;
    int VersionMinor = kProtocolVersionMinor;
    QString MarketID;
    QString UserID;
    QByteArray PwdHash;
    char Language = 0; // first letter of the interface language's name
    QString ClientID;

    void WriteTo(char* p) const;
    static TCMLogonHashed ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMLogonHashed> Decode(const char* data, int length) { return DecodeFixed<TCMLogonHashed>(data, length); }
    bool operator==(const TCMLogonHashed&) const = default;
};

// Successful cmLogon reply.
struct TCMLogonReply {
    static constexpr int kSize = 245;
    QString FirmID;
    char AccMode = 0;    // 'N', 'A' or 'S'
    int MaxMsgSize = 0;
    int Permissions = 0;
    int DaysToExpire = 0;
    char Language = 0;   // 'R' Russian, any other English
    QString ServerID;
    qint64 SessionID = 0;
    char TestSystem = 0; // 'Y' test system, any other production
    QString UserName;
    QString UserEmail;
    QString FirmName;
    QString FirmShortName;

    void WriteTo(char* p) const;
    static TCMLogonReply ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMLogonReply> Decode(const char* data, int length) { return DecodeFixed<TCMLogonReply>(data, length); }
    bool operator==(const TCMLogonReply&) const = default;
};

// A record of the cmMarkets list.
struct TCMMarketTable {
    static constexpr int kSize = 72;
    QString MarketID;
    QString MarketName;

    void WriteTo(char* p) const;
    static TCMMarketTable ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMMarketTable> Decode(const char* data, int length) { return DecodeFixed<TCMMarketTable>(data, length); }
    bool operator==(const TCMMarketTable&) const = default;
};

// ---- account ---------------------------------------------------------------------------------

// cmAsyncAccMode: the server's new access mode letter.
struct TCMAsyncAccMode {
    static constexpr int kSize = 1;
    char AccMode = 0;

    void WriteTo(char* p) const { p[0] = AccMode; }
    static TCMAsyncAccMode ReadFrom(const char* p) { return {p[0]}; }
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMAsyncAccMode> Decode(const char* data, int length) { return DecodeFixed<TCMAsyncAccMode>(data, length); }
    bool operator==(const TCMAsyncAccMode&) const = default;
};

// cmAsyncAdminMsg: a system message. Its first 13 bytes mean nothing to the client and are
// written as zeros; the text follows, at most 255 bytes.
struct TCMAsyncAdminMsg {
    static constexpr int kTextOffset = 13;
    static constexpr int kTextWidth = 255;
    QString Text;

    QByteArray Encode() const;
    // Empty when the body is shorter than the 13 leading bytes.
    static std::optional<TCMAsyncAdminMsg> Decode(const char* data, int length);
    bool operator==(const TCMAsyncAdminMsg&) const = default;
};

// cmChangePassword request: the old digest is salted with the connection's salt, the new one
// is not (the server stores it).
struct TCMChangePassword {
    static constexpr int kSize = 44;
    QString UserID;
    QByteArray OldDigest;
    QByteArray NewDigest;

    void WriteTo(char* p) const;
    static TCMChangePassword ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMChangePassword> Decode(const char* data, int length) { return DecodeFixed<TCMChangePassword>(data, length); }
    bool operator==(const TCMChangePassword&) const = default;
};

// ---- firms -----------------------------------------------------------------------------------

// A record of the cmFirmStatus list.
struct TCMFirmStatusTable {
    static constexpr int kSize = 13;
    QString FirmID;
    char Online = 0; // 'A' online, any other offline

    void WriteTo(char* p) const;
    static TCMFirmStatusTable ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMFirmStatusTable> Decode(const char* data, int length) { return DecodeFixed<TCMFirmStatusTable>(data, length); }
    bool operator==(const TCMFirmStatusTable&) const = default;
};

// ---- files -----------------------------------------------------------------------------------

// cmFileList request; the client sends the path empty.
struct TCMFileListRequest {
    static constexpr int kSize = 30;
    QString Path;

    void WriteTo(char* p) const { WriteFixedText(p, kSize, Path); }
    static TCMFileListRequest ReadFrom(const char* p) { return {ReadFixedText(p, kSize)}; }
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMFileListRequest> Decode(const char* data, int length) { return DecodeFixed<TCMFileListRequest>(data, length); }
    bool operator==(const TCMFileListRequest&) const = default;
};

// A record of the cmFileList list: one file kept on the server.
struct TCMFileTable {
    static constexpr int kSize = kFileTableSize;
    int No = 0;
    QDateTime MsgTime;
    QString MarketID;
    QString FirmShortName;
    QString UserName;
    QString Subject; // the file's name
    QString Path;    // the file's folder

    void WriteTo(char* p) const;
    static TCMFileTable ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMFileTable> Decode(const char* data, int length) { return DecodeFixed<TCMFileTable>(data, length); }
    bool operator==(const TCMFileTable&) const = default;
};
