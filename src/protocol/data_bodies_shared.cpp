/*
 * Builds and walks list replies and packs the firm and user groups. EncodeList writes the record
 * count and size as big-endian 32-bit values, then the records back to back. TCMListReader reads
 * that envelope in either byte order and only hands out records that lie wholly inside the body.
 */
#include "protocol/data_bodies_shared.h"

void TFirmTable::WriteTo(char* p) const
{
    WriteFixedText(p, 12, FirmID);
    WriteFixedText(p + 12, 48, FirmName);
    WriteFixedText(p + 60, 12, ShortName);
}

TFirmTable TFirmTable::ReadFrom(const char* p)
{
    return {ReadFixedText(p, 12), ReadFixedText(p + 12, 48), ReadFixedText(p + 60, 12)};
}

void TCMUserBlock::WriteTo(char* p) const
{
    WriteFixedText(p, 12, UserID);
    WriteFixedText(p + 12, 60, UserName);
    WriteFixedText(p + 72, 60, EMail);
}

TCMUserBlock TCMUserBlock::ReadFrom(const char* p)
{
    return {ReadFixedText(p, 12), ReadFixedText(p + 12, 60), ReadFixedText(p + 72, 60)};
}

QByteArray EncodeList(int recordSize, const std::vector<QByteArray>& records)
{
    QByteArray body(kListHeaderSize, '\0');
    WriteBE32(body.data(), int32_t(records.size()));
    WriteBE32(body.data() + 4, recordSize);
    body.reserve(kListHeaderSize + qsizetype(records.size()) * recordSize);
    for (const QByteArray& record : records) {
        // Only debug builds stop on a record of the wrong size; release builds append it as it is.
        Q_ASSERT(record.size() == recordSize);
        body.append(record);
    }
    return body;
}

TCMListReader::TCMListReader(const char* body, int length, TListOrder order)
    : fBody(body), fLength(body ? length : 0)
{
    if (!HasEnvelope())
        return;
    if (order == loBigEndian) {
        fRecCount = ReadBE32(body);
        fRecSize = ReadBE32(body + 4);
    } else {
        std::memcpy(&fRecCount, body, sizeof fRecCount);
        std::memcpy(&fRecSize, body + 4, sizeof fRecSize);
    }
    if (fRecCount > 0 && fRecSize > 0)
        fAvailable = int(std::min<qint64>(fRecCount, (fLength - kListHeaderSize) / fRecSize));
}

const char* TCMListReader::Record(int index) const
{
    if (index < 0 || index >= fAvailable)
        return nullptr;
    // The offset is computed in 64 bits so that index times size cannot overflow int.
    return fBody + kListHeaderSize + qint64(index) * fRecSize;
}
