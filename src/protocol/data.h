#pragma once
// The wire format shared by every message: the 20-byte header, the command set, the reply-size
// table, big-endian scalars, fixed-width single-byte text fields and server-side time stamps,
// plus the in-memory message (`TKoviChatFrame`), the server file and the keyed list.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

// ---- scalars ---------------------------------------------------------------------------------

inline uint32_t SwapBytes32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t SwapBytes64(uint64_t v) { return __builtin_bswap64(v); }

inline int32_t ReadBE32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return int32_t(uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | uint32_t(u[3]));
}
inline int16_t ReadBE16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return int16_t(uint16_t(u[0]) << 8 | uint16_t(u[1]));
}
inline int64_t ReadBE64(const char* p)
{
    return int64_t(uint64_t(uint32_t(ReadBE32(p))) << 32 | uint64_t(uint32_t(ReadBE32(p + 4))));
}
inline void WriteBE32(char* p, int32_t v)
{
    const auto u = uint32_t(v);
    p[0] = char(u >> 24);
    p[1] = char(u >> 16);
    p[2] = char(u >> 8);
    p[3] = char(u);
}
inline void WriteBE16(char* p, int16_t v)
{
    p[0] = char(uint16_t(v) >> 8);
    p[1] = char(v);
}
inline void WriteBE64(char* p, int64_t v)
{
    WriteBE32(p, int32_t(uint64_t(v) >> 32));
    WriteBE32(p + 4, int32_t(uint64_t(v)));
}
// The header's `Ref` travels in the client's native (little-endian) order.
inline int32_t ReadLE32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return int32_t(uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24);
}
inline void WriteLE32(char* p, int32_t v)
{
    const auto u = uint32_t(v);
    p[0] = char(u);
    p[1] = char(u >> 8);
    p[2] = char(u >> 16);
    p[3] = char(u >> 24);
}

// ---- enumerations ----------------------------------------------------------------------------

enum TChatMsgType : uint8_t {
    cmMarkets = 0, cmLogon, cmLogoff, cmFind, cmStatus, cmCall, cmHangup, cmAsyncRingStart,
    cmAsyncRingStop, cmAnswer, cmAsyncPickup, cmAsyncHangup, cmMessage, cmAsyncMessage, cmTalks,
    cmTalkBody, cmFirms, cmAdminUsers, cmAdminGetIpAd, cmAdminSetIpAd, cmAdminUserStatus,
    cmAdminSetMode, cmAsyncAccMode, cmChangePassword, cmAdminSendMsg, cmAsyncAdminMsg,
    cmDebugGetUserId, cmRefuseCall, cmAsyncCallRefused, cmFirmStatus, cmBCCall, cmAsyncBCCall,
    cmGetSentSwitch, cmStoreFile, cmFileList, cmGetFile, cmDirList, cmChannelList, cmNewsHeaders,
    cmGetNewsFile, cmDates, cmGetNewsAccess, cmAsyncHello, cmClientReady, cmHeartbeat,
    cmCaptureTrade, cmTrades, cmTradeBody, cmAdminChangeTrade, cmParseMessage, cmCancelTrade
};
constexpr int kMaxMsgType = cmCancelTrade; // 50

enum TChatMsgFlag : uint8_t { cfOk = 0, cfBad = 1, cfConfirm = 2 };

enum TChatCallFlag : uint8_t { cfHardWord = 0 };
using TChatCallFlags = uint8_t; // bit 0: cfHardWord

enum TChatMarketState : uint8_t { msDisconnected = 0, msConnecting, msConnected, msDisconnecting };

enum TAccessMode : uint8_t { amNormal = 0, amAdmins, amStopped };

QString MarketStateName(TChatMarketState state);
char AccessModeLetter(TAccessMode mode);
TAccessMode AccessModeFromLetter(char letter);

// ---- header ----------------------------------------------------------------------------------

constexpr int kHeaderSize = 20;
constexpr int kMaxMsgLen = 500000;
constexpr uint8_t kVerMajor = 2;
constexpr uint8_t kVerMinor = 0;
constexpr int kCompressAbove = 1024;

struct TChatMsgHdr {
    int32_t MsgLen = 0;
    int32_t UncLen = 0;
    uint8_t MsgType = 0;
    uint8_t Flags = cfOk;
    uint8_t VerMajor = kVerMajor;
    uint8_t VerMinor = kVerMinor;
    int32_t Address = 0;
    int32_t Ref = 0;
};

// Wire bytes <-> header in native order (MsgLen, UncLen and Address are big-endian on the wire).
TChatMsgHdr DecodeHeader(const char* wire);
void EncodeHeader(const TChatMsgHdr& header, char* wire);

// ---- size table and command names ------------------------------------------------------------

constexpr int kAnySize = -1;
int ReplySize(int msgType);          // exact body length, or list record size; kAnySize for any
bool IsListCommand(int msgType);
QString CommandName(int msgType);    // "cmLogon"; "?" above 50
QString TraceCommandName(int msgType); // as CommandName, but "$" and two hex digits above 50
QString CallFlagsText(TChatCallFlags flags);
QString FormatIPv4(uint32_t hostOrderAddress);

constexpr int kListHeaderSize = 8; // TCMListHeader: RecCount, RecSize

// ---- fixed-width text ------------------------------------------------------------------------

void WriteFixedText(char* field, int width, const QString& text);
void WriteFixedBytes(char* field, int width, const QByteArray& bytes);
QString ReadFixedText(const char* field, int width);

template <int N>
struct TFixedText {
    char Value[N] = {};
    QString ToString() const { return ReadFixedText(Value, N); }
    void Assign(const QString& source) { WriteFixedText(Value, N, source); }
};
using TUserName = TFixedText<30>;
using TFirmID = TFixedText<12>;
using TFirmName = TFixedText<48>;
using TFirmShortName = TFixedText<12>;
using TMarketID = TFixedText<12>;
using TSubject = TFixedText<30>;
using TFileCaption = TFixedText<60>;

// ---- time stamps -----------------------------------------------------------------------------

// Whole seconds since 1970 UTC; 0 is "no date", which is a null QDateTime here.
QDateTime DecodeUnixDateTime(int64_t value);
int64_t EncodeUnixDateTime(const QDateTime& localTime);

// ---- compression -----------------------------------------------------------------------------

// zlib stream at the default level; empty when compression failed.
QByteArray CompressBody(const char* data, int length);
// Inflates into exactly `expectedSize` bytes; false when the stream is broken or has another size.
bool InflateBody(const char* data, int length, char* out, int expectedSize);

// Header plus body, ready for the wire. Bodies above 1024 bytes travel compressed when that is
// shorter. `Ref` is written unchanged in native order.
QByteArray BuildMessage(TChatMsgType msgType, const char* body, int length, int32_t address,
                        int32_t ref, uint8_t flags = cfOk);
inline QByteArray BuildMessage(TChatMsgType msgType, const QByteArray& body, int32_t address,
                               int32_t ref, uint8_t flags = cfOk)
{
    return BuildMessage(msgType, body.constData(), int(body.size()), address, ref, flags);
}

// ---- received message ------------------------------------------------------------------------

// One received message: the header in native order (MsgLen after inflation) and the body.
class TKoviChatFrame {
public:
    TKoviChatFrame(const TChatMsgHdr& header, QByteArray content)
        : Header(header), Content(std::move(content)) {}

    TChatMsgHdr Header;
    QByteArray Content;

    int Length() const { return Header.MsgLen; }
    TChatMsgType MsgType() const { return TChatMsgType(Header.MsgType); }
    bool Success() const { return Header.Flags == cfOk; }
    QString ToString() const;
};

// ---- server files ----------------------------------------------------------------------------

constexpr int kFileTableSize = 156;

// One file kept on the server, built from a file-list record.
class TKoviChatFile {
public:
    explicit TKoviChatFile(const char* fileTableRecord);
    TKoviChatFile(int no, QDateTime time, QString market, QString firmName, QString name, QString path);

    int No() const { return fNo; }
    const QDateTime& Time() const { return fTime; }
    const QString& Market() const { return fMarket; }
    const QString& FirmName() const { return fFirmName; }
    const QString& Name() const { return fName; }
    const QString& Path() const { return fPath; }
    const QByteArray& Content() const { return fContent; }
    bool Loaded() const { return fLoaded; }
    void SetContent(QByteArray content);
    QString FileName() const { return fPath + u'/' + fName; }

private:
    int fNo = 0;
    QDateTime fTime;
    QString fMarket, fFirmName, fName, fPath;
    QByteArray fContent;
    bool fLoaded = false;
};

// ---- keyed list ------------------------------------------------------------------------------

// Items reachable by a string key (case-sensitive, owning) and by an integer index (not owning).
// Replacing an item under its key also drops the index entry of the item it replaces, so no
// index ever refers to a destroyed item.
template <class T>
class TKoviChatList {
public:
    T* Find(const QString& key) const
    {
        auto it = fKeys.find(key);
        return it == fKeys.end() ? nullptr : it->second.get();
    }
    T* Find(int index) const
    {
        auto it = fIndices.find(index);
        return it == fIndices.end() ? nullptr : it->second;
    }
    void Put(const QString& key, int index, std::unique_ptr<T> item)
    {
        T* raw = item.get();
        auto it = fKeys.find(key);
        if (it != fKeys.end() && it->second.get() != raw) {
            ForgetIndexOf(it->second.get());
            it->second = std::move(item);
        } else if (it == fKeys.end()) {
            fKeys.emplace(key, std::move(item));
        }
        auto idx = fIndices.find(index);
        if (idx != fIndices.end())
            fIndexOf.erase(idx->second);
        ForgetIndexOf(raw);
        fIndices[index] = raw;
        fIndexOf[raw] = index;
    }
    int Count() const { return int(fIndices.size()); }
    void Clear()
    {
        fIndices.clear();
        fIndexOf.clear();
        fKeys.clear();
    }
    void Delete(const QString& key, int index) { Extract(key, index).reset(); }
    std::unique_ptr<T> Extract(const QString& key, int index)
    {
        std::unique_ptr<T> item;
        auto it = fKeys.find(key);
        if (it != fKeys.end()) {
            item = std::move(it->second);
            fKeys.erase(it);
            ForgetIndexOf(item.get());
        }
        auto idx = fIndices.find(index);
        if (idx != fIndices.end() && (!item || idx->second == item.get())) {
            fIndexOf.erase(idx->second);
            fIndices.erase(idx);
        }
        return item;
    }
    std::vector<T*> ToSortedArray(const std::function<bool(const T*, const T*)>& less) const
    {
        std::vector<T*> items;
        items.reserve(fKeys.size());
        for (const auto& [key, item] : fKeys)
            items.push_back(item.get());
        std::stable_sort(items.begin(), items.end(), less);
        return items;
    }

private:
    void ForgetIndexOf(const T* item)
    {
        auto it = fIndexOf.find(item);
        if (it == fIndexOf.end())
            return;
        fIndices.erase(it->second);
        fIndexOf.erase(it);
    }

    std::map<QString, std::unique_ptr<T>> fKeys;
    std::map<int, T*> fIndices;
    std::unordered_map<const T*, int> fIndexOf;
};
