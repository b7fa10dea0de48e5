/*
 * Implements the wire-format helpers: header encoding with mixed byte order, lookup of reply sizes
 * and command names by message type, fixed-width single-byte text fields, Unix time stamps, zlib
 * compression, and assembly of outgoing messages, plus the bodies of the frame and server-file
 * classes. BuildMessage ties most of them together: it may compress the body, fills a TChatMsgHdr,
 * writes it with EncodeHeader and appends the body. Both lookup tables are indexed directly by
 * message type, so they must follow the enum order with one entry per command from 0 to
 * kMaxMsgType.
 */
#include "protocol/data.h"

#include "protocol/ansi.h"
#include "protocol/data_bodies.h"


#include <array>

#include <zlib.h>

namespace {

// Entry i belongs to message type i. A positive value is the exact body length, or for list
// commands the size of each record; kAnySize accepts any length. Leaving out a trailing entry
// would not fail to compile: std::array fills the rest with 0.
constexpr std::array<int, kMaxMsgType + 1> kReplySizes = {
    72,       // cmMarkets (list)
    245,      // cmLogon
    kAnySize, // cmLogoff
    118,      // cmFind (list)
    16,       // cmStatus (list)
    0,        // cmCall
    0,        // cmHangup
    235,      // cmAsyncRingStart
    0,        // cmAsyncRingStop
    4,        // cmAnswer
    208,      // cmAsyncPickup
    0,        // cmAsyncHangup
    0,        // cmMessage
    kAnySize, // cmAsyncMessage
    466,      // cmTalks (list)
    kAnySize, // cmTalkBody
    72,       // cmFirms (list)
    139,      // cmAdminUsers (list)
    8,        // cmAdminGetIpAd (list)
    8,        // cmAdminSetIpAd (list)
    kAnySize, // cmAdminUserStatus
    kAnySize, // cmAdminSetMode
    1,        // cmAsyncAccMode
    kAnySize, // cmChangePassword
    kAnySize, // cmAdminSendMsg
    kAnySize, // cmAsyncAdminMsg
    12,       // cmDebugGetUserId
    kAnySize, // cmRefuseCall
    34,       // cmAsyncCallRefused
    13,       // cmFirmStatus (list)
    kAnySize, // cmBCCall
    214,      // cmAsyncBCCall
    73,       // cmGetSentSwitch (list)
    kAnySize, // cmStoreFile
    156,      // cmFileList (list)
    kAnySize, // cmGetFile
    64,       // cmDirList (list)
    84,       // cmChannelList (list)
    284,      // cmNewsHeaders (list)
    kAnySize, // cmGetNewsFile
    8,        // cmDates (list)
    20,       // cmGetNewsAccess (list)
    8,        // cmAsyncHello (not applied by the transport)
    kAnySize, // cmClientReady
    kAnySize, // cmHeartbeat
    kAnySize, // cmCaptureTrade
    718,      // cmTrades (list)
    kAnySize, // cmTradeBody
    kAnySize, // cmAdminChangeTrade
    kAnySize, // cmParseMessage
    kAnySize, // cmCancelTrade
};

// Same order as TChatMsgType; CommandName checks the range before indexing.
constexpr std::array<const char*, kMaxMsgType + 1> kCommandNames = {
    "cmMarkets", "cmLogon", "cmLogoff", "cmFind", "cmStatus", "cmCall", "cmHangup",
    "cmAsyncRingStart", "cmAsyncRingStop", "cmAnswer", "cmAsyncPickup", "cmAsyncHangup",
    "cmMessage", "cmAsyncMessage", "cmTalks", "cmTalkBody", "cmFirms", "cmAdminUsers",
    "cmAdminGetIpAd", "cmAdminSetIpAd", "cmAdminUserStatus", "cmAdminSetMode", "cmAsyncAccMode",
    "cmChangePassword", "cmAdminSendMsg", "cmAsyncAdminMsg", "cmDebugGetUserId", "cmRefuseCall",
    "cmAsyncCallRefused", "cmFirmStatus", "cmBCCall", "cmAsyncBCCall", "cmGetSentSwitch",
    "cmStoreFile", "cmFileList", "cmGetFile", "cmDirList", "cmChannelList", "cmNewsHeaders",
    "cmGetNewsFile", "cmDates", "cmGetNewsAccess", "cmAsyncHello", "cmClientReady", "cmHeartbeat",
    "cmCaptureTrade", "cmTrades", "cmTradeBody", "cmAdminChangeTrade", "cmParseMessage",
    "cmCancelTrade",
};

} // namespace

QString MarketStateName(TChatMarketState state)
{
    // Every enumerator returns here; the fallback only serves values cast in from outside the
    // enum.
    switch (state) {
    case msDisconnected: return QStringLiteral("msDisconnected");
    case msConnecting: return QStringLiteral("msConnecting");
    case msConnected: return QStringLiteral("msConnected");
    case msDisconnecting: return QStringLiteral("msDisconnecting");
    }
    return QStringLiteral("?");
}

char AccessModeLetter(TAccessMode mode)
{
    // amNormal breaks out so that it shares 'N' with any out-of-range value.
    switch (mode) {
    case amAdmins: return 'A';
    case amStopped: return 'S';
    case amNormal: break;
    }
    return 'N';
}

TAccessMode AccessModeFromLetter(char letter)
{
    // Any letter other than 'A' or 'S', including 'N' and unknown ones, becomes amNormal.
    switch (letter) {
    case 'A': return amAdmins;
    case 'S': return amStopped;
    default: return amNormal;
    }
}

// `wire` must hold at least kHeaderSize (20) bytes. The offsets are 0 MsgLen, 4 UncLen, 8 type, 9
// flags, 10 and 11 version, 12 Address (all big-endian), and 16 Ref (little-endian).
TChatMsgHdr DecodeHeader(const char* wire)
{
    TChatMsgHdr h;
    h.MsgLen = ReadBE32(wire);
    h.UncLen = ReadBE32(wire + 4);
    h.MsgType = uint8_t(wire[8]);
    h.Flags = uint8_t(wire[9]);
    h.VerMajor = uint8_t(wire[10]);
    h.VerMinor = uint8_t(wire[11]);
    h.Address = ReadBE32(wire + 12);
    h.Ref = ReadLE32(wire + 16);
    return h;
}

void EncodeHeader(const TChatMsgHdr& h, char* wire)
{
    WriteBE32(wire, h.MsgLen);
    WriteBE32(wire + 4, h.UncLen);
    wire[8] = char(h.MsgType);
    wire[9] = char(h.Flags);
    wire[10] = char(h.VerMajor);
    wire[11] = char(h.VerMinor);
    WriteBE32(wire + 12, h.Address);
    WriteLE32(wire + 16, h.Ref);
}

int ReplySize(int msgType)
{
    // Types outside 0..kMaxMsgType, negatives included, are treated as accepting any length.
    return msgType >= 0 && msgType <= kMaxMsgType ? kReplySizes[size_t(msgType)] : kAnySize;
}

bool IsListCommand(int msgType)
{
    switch (msgType) {
    case cmMarkets: case cmFind: case cmStatus: case cmTalks: case cmFirms: case cmAdminUsers:
    case cmAdminGetIpAd: case cmAdminSetIpAd: case cmFirmStatus: case cmGetSentSwitch:
    case cmFileList: case cmDirList: case cmChannelList: case cmNewsHeaders: case cmDates:
    case cmGetNewsAccess: case cmTrades:
        return true;
    default:
        return false;
    }
}

QString CommandName(int msgType)
{
    if (msgType < 0 || msgType > kMaxMsgType)
        return QStringLiteral("?");
    return QString::fromLatin1(kCommandNames[size_t(msgType)]);
}

QString TraceCommandName(int msgType)
{
    if (msgType >= 0 && msgType <= kMaxMsgType)
        return CommandName(msgType);
    // The mask keeps two hex digits. For example, type 200 gives "$C8" and -1 gives "$FF".
    return u'$' + QStringLiteral("%1").arg(msgType & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString CallFlagsText(TChatCallFlags flags)
{
    // Only bit 0 is reported, and the other bits are ignored.
    return (flags & (1u << cfHardWord)) ? QStringLiteral("[cfHardWord]") : QStringLiteral("[]");
}

QString FormatIPv4(uint32_t a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

void WriteFixedText(char* field, int width, const QString& text)
{
    WriteFixedBytes(field, width, ansi::FromUnicode(text));
}

void WriteFixedBytes(char* field, int width, const QByteArray& bytes)
{
    // Zero-filling first lets short text end in NULs. Text longer than `width` is cut with no
    // terminator.
    std::memset(field, 0, size_t(width));
    std::memcpy(field, bytes.constData(), size_t(std::min<qsizetype>(width, bytes.size())));
}

QString ReadFixedText(const char* field, int width)
{
    // Text ends at the first NUL, or at `width` when there is none. Trailing bytes below 33
    // (spaces and control characters) are then trimmed, so "AB  \0\0" with width 6 reads as "AB".
    const void* zero = std::memchr(field, 0, size_t(width));
    int length = zero ? int(static_cast<const char*>(zero) - field) : width;
    while (length > 0 && static_cast<unsigned char>(field[length - 1]) < 33)
        --length;
    return ansi::ToUnicode(field, length);
}

QDateTime DecodeUnixDateTime(int64_t value)
{
    // Zero is the wire's "no date". A value QDateTime cannot represent also yields a null result
    // rather than an invalid one.
    if (value == 0)
        return {};
    QDateTime utc = QDateTime::fromSecsSinceEpoch(value, Qt::UTC);
    return utc.isValid() ? utc.toLocalTime() : QDateTime();
}

int64_t EncodeUnixDateTime(const QDateTime& localTime)
{
    if (!localTime.isValid())
        return 0;
    return localTime.toSecsSinceEpoch();
}

QByteArray CompressBody(const char* data, int length)
{
    // compressBound is the worst-case output size. compress2 overwrites `size` with the real
    // length, which the truncate below then keeps.
    uLongf size = compressBound(uLong(length));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data),
                  uLong(length), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

bool InflateBody(const char* data, int length, char* out, int expectedSize)
{
    uLongf size = uLongf(expectedSize);
    uLong consumed = uLong(length);
    // `consumed` is in and out for uncompress2. The output room is exactly expectedSize, so a
    // stream that inflates larger fails with an error code.
    int rc = uncompress2(reinterpret_cast<Bytef*>(out), &size, reinterpret_cast<const Bytef*>(data), &consumed);
    // A stream that inflates to fewer bytes returns Z_OK, so the size must be compared as well.
    return rc == Z_OK && size == uLongf(expectedSize);
}

QByteArray BuildMessage(TChatMsgType msgType, const char* body, int length, int32_t address,
                        int32_t ref, uint8_t flags)
{
    QByteArray compressed;
    // Bodies of 1024 bytes or less are never compressed. A 2000-byte body that compresses to 700
    // travels as 700 with UncLen 2000. One that compresses to 2100, or fails, travels raw with
    // both lengths 2000.
    if (length > kCompressAbove) {
        compressed = CompressBody(body, length);
        if (compressed.isEmpty() || compressed.size() >= length)
            compressed.clear();
    }
    const char* wireBody = compressed.isEmpty() ? body : compressed.constData();
    const int wireLength = compressed.isEmpty() ? length : int(compressed.size());

    QByteArray message(kHeaderSize + wireLength, Qt::Uninitialized);
    TChatMsgHdr h;
    // MsgLen is the length on the wire and UncLen the original length. The version bytes keep the
    // defaults of TChatMsgHdr.
    h.MsgLen = wireLength;
    h.UncLen = length;
    h.MsgType = msgType;
    h.Flags = flags;
    h.Address = address;
    h.Ref = ref;
    EncodeHeader(h, message.data());
    if (wireLength > 0)
        std::memcpy(message.data() + kHeaderSize, wireBody, size_t(wireLength));
    return message;
}

QString TKoviChatFrame::ToString() const
{
    // Length() comes from the header and may differ from the stored bytes, so the smaller one
    // keeps the read inside Content.
    return ansi::ToUnicode(Content.constData(), std::min<qsizetype>(Length(), Content.size()));
}

TKoviChatFile::TKoviChatFile(const char* fileTableRecord)
{
    TCMFileTable f = TCMFileTable::ReadFrom(fileTableRecord);
    fNo = f.No;
    fTime = std::move(f.MsgTime);
    fMarket = std::move(f.MarketID);
    fFirmName = std::move(f.FirmShortName);
    fName = std::move(f.Subject);
    fPath = std::move(f.Path);
}

TKoviChatFile::TKoviChatFile(int no, QDateTime time, QString market, QString firmName, QString name, QString path)
    : fNo(no), fTime(std::move(time)), fMarket(std::move(market)), fFirmName(std::move(firmName)),
      fName(std::move(name)), fPath(std::move(path))
{
}

void TKoviChatFile::SetContent(QByteArray content)
{
    // fLoaded tells a fetched empty file apart from one whose content has not been set yet.
    fContent = std::move(content);
    fLoaded = true;
}
