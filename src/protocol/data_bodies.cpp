/*
 * Lays each body out at fixed byte offsets. WriteTo fills a buffer the caller has already sized to
 * kSize, and ReadFrom reads the same offsets back, so the two must change together. Numbers are
 * big-endian and text sits in fixed-width fields. The admin message has a text tail of varying
 * length, and the discovery answer is the probe with the port added.
 */
#include "protocol/data_bodies.h"

#include "protocol/ansi.h"

#include <cstring>

void TCMLogonPlain::WriteTo(char* p) const
{
    // Market takes bytes 0–11, UserID 12–23, Password 24–33, and the versions 34 and 36; the body
    // ends at byte 38, which is kSize.
    WriteFixedText(p, 12, Market);
    WriteFixedText(p + 12, 12, UserID);
    WriteFixedText(p + 24, kPasswordWidth, Password);
    WriteBE16(p + 34, int16_t(VersionMajor));
    WriteBE16(p + 36, int16_t(VersionMinor));
}

TCMLogonPlain TCMLogonPlain::ReadFrom(const char* p)
{
    return {ReadFixedText(p, 12), ReadFixedText(p + 12, 12), ReadFixedText(p + 24, kPasswordWidth),
            ReadBE16(p + 34), ReadBE16(p + 36)};
}

void TCMLogonHashed::WriteTo(char* p) const
{
    // Versions come first here, unlike the plain logon. The 16-byte digest sits at 28–43, Language
    // at 44 and ClientID at 45–104.
    WriteBE16(p, int16_t(VersionMajor));
    WriteBE16(p + 2, int16_t(VersionMinor));
    WriteFixedText(p + 4, 12, MarketID);
    WriteFixedText(p + 16, 12, UserID);
    WriteFixedBytes(p + 28, kPasswordDigestSize, PwdHash);
    p[44] = Language;
    WriteFixedText(p + 45, 60, ClientID);
}

TCMLogonHashed TCMLogonHashed::ReadFrom(const char* p)
{
    return {ReadBE16(p), ReadBE16(p + 2), ReadFixedText(p + 4, 12), ReadFixedText(p + 16, 12),
            QByteArray(p + 28, kPasswordDigestSize), p[44], ReadFixedText(p + 45, 60)};
}

void TCMLogonReply::WriteTo(char* p) const
{
    WriteFixedText(p, 12, FirmID);
    p[12] = AccMode;
    // The 32-bit fields start at odd offsets 13, 17 and 21, and SessionID fills bytes 56–63.
    // FirmShortName at 233 ends the body at 245.
    WriteBE32(p + 13, MaxMsgSize);
    WriteBE32(p + 17, Permissions);
    WriteBE32(p + 21, DaysToExpire);
    p[25] = Language;
    WriteFixedText(p + 26, 30, ServerID);
    WriteBE64(p + 56, SessionID);
    p[64] = TestSystem;
    WriteFixedText(p + 65, 60, UserName);
    WriteFixedText(p + 125, 60, UserEmail);
    WriteFixedText(p + 185, 48, FirmName);
    WriteFixedText(p + 233, 12, FirmShortName);
}

TCMLogonReply TCMLogonReply::ReadFrom(const char* p)
{
    TCMLogonReply r;
    r.FirmID = ReadFixedText(p, 12);
    r.AccMode = p[12];
    r.MaxMsgSize = ReadBE32(p + 13);
    r.Permissions = ReadBE32(p + 17);
    r.DaysToExpire = ReadBE32(p + 21);
    r.Language = p[25];
    r.ServerID = ReadFixedText(p + 26, 30);
    r.SessionID = ReadBE64(p + 56);
    r.TestSystem = p[64];
    r.UserName = ReadFixedText(p + 65, 60);
    r.UserEmail = ReadFixedText(p + 125, 60);
    r.FirmName = ReadFixedText(p + 185, 48);
    r.FirmShortName = ReadFixedText(p + 233, 12);
    return r;
}

void TCMMarketTable::WriteTo(char* p) const
{
    WriteFixedText(p, 12, MarketID);
    WriteFixedText(p + 12, 60, MarketName);
}

TCMMarketTable TCMMarketTable::ReadFrom(const char* p)
{
    return {ReadFixedText(p, 12), ReadFixedText(p + 12, 60)};
}

QByteArray TCMAsyncAdminMsg::Encode() const
{
    // Text is cut at 255 single-byte characters with no padding, so the body runs from 13 to 268
    // bytes.
    return QByteArray(kTextOffset, '\0') + ansi::FromUnicode(Text).left(kTextWidth);
}

std::optional<TCMAsyncAdminMsg> TCMAsyncAdminMsg::Decode(const char* data, int length)
{
    if (!data || length < kTextOffset)
        return std::nullopt;
    // At most 255 bytes past the offset are read, so anything beyond byte 268 is ignored. A
    // 13-byte body gives a text of width zero.
    return TCMAsyncAdminMsg{ReadFixedText(data + kTextOffset, std::min(length - kTextOffset, kTextWidth))};
}

void TCMChangePassword::WriteTo(char* p) const
{
    WriteFixedText(p, 12, UserID);
    WriteFixedBytes(p + 12, kPasswordDigestSize, OldDigest);
    WriteFixedBytes(p + 28, kPasswordDigestSize, NewDigest);
}

TCMChangePassword TCMChangePassword::ReadFrom(const char* p)
{
    return {ReadFixedText(p, 12), QByteArray(p + 12, kPasswordDigestSize), QByteArray(p + 28, kPasswordDigestSize)};
}

void TCMFirmStatusTable::WriteTo(char* p) const
{
    WriteFixedText(p, 12, FirmID);
    p[12] = Online;
}

TCMFirmStatusTable TCMFirmStatusTable::ReadFrom(const char* p)
{
    return {ReadFixedText(p, 12), p[12]};
}

void TCMFileTable::WriteTo(char* p) const
{
    WriteBE32(p, No);
    // The time takes bytes 4–11; Path at 126 ends the record at byte 156.
    WriteDateTime(p + 4, MsgTime);
    WriteFixedText(p + 12, 12, MarketID);
    WriteFixedText(p + 24, 12, FirmShortName);
    WriteFixedText(p + 36, 30, UserName);
    WriteFixedText(p + 66, 60, Subject);
    WriteFixedText(p + 126, 30, Path);
}

TCMFileTable TCMFileTable::ReadFrom(const char* p)
{
    return {ReadBE32(p), ReadDateTime(p + 4), ReadFixedText(p + 12, 12), ReadFixedText(p + 24, 12),
            ReadFixedText(p + 36, 30), ReadFixedText(p + 66, 60), ReadFixedText(p + 126, 30)};
}

QByteArray DiscoveryProbe()
{
    // The first 12 of the 18 zero bytes take a fixed tag and bytes 12–13 the values 2 and 0. Bytes
    // 14–17 hold the protocol version.
    QByteArray probe(kDiscoveryProbeSize, '\0');
    std::memcpy(probe.data(), "DalorDealing", 12);
    probe[12] = 2;
    probe[13] = 0;
    WriteBE16(probe.data() + 14, kProtocolVersionMajor);
    WriteBE16(probe.data() + 16, kProtocolVersionMinor);
    return probe;
}

QByteArray DiscoveryAnswer(quint16 tcpPort)
{
    QByteArray answer = DiscoveryProbe();
    // Growing from 18 to 20 bytes keeps the probe in front, and the port fills bytes 18–19.
    answer.resize(kDiscoveryAnswerSize);
    WriteBE16(answer.data() + kDiscoveryProbeSize, int16_t(tcpPort));
    return answer;
}
