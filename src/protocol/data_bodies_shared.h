#pragma once
// What the message bodies share: the firm and user groups that several bodies embed, the
// envelope of list replies, and the helpers every body reader and writer uses.
//
// Every fixed-size record has kSize, WriteTo/ReadFrom for its place inside a larger body or a
// list, and Encode/Decode for a body of its own; Decode is empty when the length is not kSize.

#include "protocol/data.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

inline QDateTime ReadDateTime(const char* p) { return DecodeUnixDateTime(ReadBE64(p)); }
inline void WriteDateTime(char* p, const QDateTime& time) { WriteBE64(p, EncodeUnixDateTime(time)); }

template <class T>
QByteArray EncodeFixed(const T& record)
{
    QByteArray body(T::kSize, '\0');
    record.WriteTo(body.data());
    return body;
}

template <class T>
std::optional<T> DecodeFixed(const char* data, int length)
{
    if (!data || length != T::kSize)
        return std::nullopt;
    return T::ReadFrom(data);
}

// Any body decoder, fed from a byte array.
template <class T>
std::optional<T> DecodeBody(const QByteArray& body)
{
    return T::Decode(body.constData(), int(body.size()));
}

// A firm: the record of the firm list, and a part of call, talk and trade bodies.
struct TFirmTable {
    static constexpr int kSize = 72;
    QString FirmID;
    QString FirmName;
    QString ShortName;

    void WriteTo(char* p) const;
    static TFirmTable ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TFirmTable> Decode(const char* data, int length) { return DecodeFixed<TFirmTable>(data, length); }
    bool operator==(const TFirmTable&) const = default;
};

// A dealer as call and talk bodies carry one.
struct TCMUserBlock {
    static constexpr int kSize = 132;
    QString UserID;
    QString UserName;
    QString EMail;

    void WriteTo(char* p) const;
    static TCMUserBlock ReadFrom(const char* p);
    bool operator==(const TCMUserBlock&) const = default;
};

// ---- list replies ----------------------------------------------------------------------------

// The envelope as it travels (record count and size big-endian) and the records back to back.
QByteArray EncodeList(int recordSize, const std::vector<QByteArray>& records);

template <class T>
QByteArray EncodeList(const std::vector<T>& records)
{
    std::vector<QByteArray> bodies;
    bodies.reserve(records.size());
    for (const T& record : records)
        bodies.push_back(record.Encode());
    return EncodeList(T::kSize, bodies);
}

// A validated list reply holds its envelope in native order (the transport rewrote it); a body
// as it came off the wire holds it big-endian.
enum TListOrder { loNative, loBigEndian };

// Walks the records of a list reply without ever reading past the body, whatever the envelope
// claims.
class TCMListReader {
public:
    TCMListReader(const char* body, int length, TListOrder order);

    bool HasEnvelope() const { return fLength >= kListHeaderSize; }
    int RecCount() const { return fRecCount; }
    int RecSize() const { return fRecSize; }
    // Records that lie wholly inside the body, at most RecCount.
    int Available() const { return fAvailable; }
    // Start of a record; null beyond Available().
    const char* Record(int index) const;

    // The available records decoded; none when a record is shorter than T.
    template <class T>
    std::vector<T> Records() const
    {
        std::vector<T> records;
        if (fRecSize < T::kSize)
            return records;
        records.reserve(size_t(fAvailable));
        for (int i = 0; i < fAvailable; ++i)
            records.push_back(T::ReadFrom(Record(i)));
        return records;
    }

private:
    const char* fBody;
    int fLength;
    int fRecCount = 0;
    int fRecSize = 0;
    int fAvailable = 0;
};
