/*
 * Packs and unpacks call and talk bodies at fixed offsets. TCMUserBlock (132 bytes) and TFirmTable
 * (72 bytes) are embedded through their own WriteTo and ReadFrom. The two message bodies have no
 * fixed size: a short head, then the text as single-byte characters up to the body's end.
 */
#include "protocol/data_bodies_talks.h"

#include "protocol/ansi.h"

void TCMCall::WriteTo(char* p) const
{
    WriteFixedText(p, 12, UserID);
    WriteFixedText(p + 12, 12, FirmID);
    WriteFixedText(p + 24, 30, Subject);
    // Flags fit in one byte, the last of the 55.
    p[54] = char(Flags);
}

TCMCall TCMCall::ReadFrom(const char* p)
{
    return {ReadFixedText(p, 12), ReadFixedText(p + 12, 12), ReadFixedText(p + 24, 30), TChatCallFlags(p[54])};
}

void TCMRingStart::WriteTo(char* p) const
{
    // Caller takes bytes 0–131, Firm 132–203, Subject 204–233 and Flags 234.
    Caller.WriteTo(p);
    Firm.WriteTo(p + 132);
    WriteFixedText(p + 204, 30, Subject);
    p[234] = char(Flags);
}

TCMRingStart TCMRingStart::ReadFrom(const char* p)
{
    return {TCMUserBlock::ReadFrom(p), TFirmTable::ReadFrom(p + 132), ReadFixedText(p + 204, 30), TChatCallFlags(p[234])};
}

void TCMPickup::WriteTo(char* p) const
{
    // A 4-byte talk number comes first, then the dealer at 4–135 and the firm at 136–207, 208
    // bytes in all.
    WriteBE32(p, TalkNo);
    Dealer.WriteTo(p + 4);
    Firm.WriteTo(p + 136);
}

TCMPickup TCMPickup::ReadFrom(const char* p)
{
    return {ReadBE32(p), TCMUserBlock::ReadFrom(p + 4), TFirmTable::ReadFrom(p + 136)};
}

void TCMCallRefused::WriteTo(char* p) const
{
    WriteBE32(p, TalkNo);
    WriteFixedText(p + 4, 30, Why);
}

TCMCallRefused TCMCallRefused::ReadFrom(const char* p)
{
    return {ReadBE32(p), ReadFixedText(p + 4, 30)};
}

QByteArray TCMMessage::Encode() const
{
    // One letter byte comes before the text, so the body is one byte longer than the converted
    // text.
    return Cmd + ansi::FromUnicode(Text);
}

std::optional<TCMMessage> TCMMessage::Decode(const char* data, int length)
{
    if (!data || length < 1)
        return std::nullopt;
    return TCMMessage{data[0], ansi::ToUnicode(data + 1, length - 1)};
}

QByteArray TCMAsyncMessage::Encode() const
{
    QByteArray body(kHeadSize, '\0');
    WriteDateTime(body.data(), TimeStamp);
    body[8] = Cmd;
    return body + ansi::FromUnicode(Text);
}

std::optional<TCMAsyncMessage> TCMAsyncMessage::Decode(const char* data, int length)
{
    if (!data || length < kHeadSize)
        return std::nullopt;
    // Bytes 0–7 hold the time and byte 8 the letter; the text is whatever follows.
    return TCMAsyncMessage{ReadDateTime(data), data[8], ansi::ToUnicode(data + kHeadSize, length - kHeadSize)};
}

void TCMTalkTable::WriteTo(char* p) const
{
    WriteBE32(p, TalkNo);
    WriteDateTime(p + 4, StartDate);
    WriteDateTime(p + 12, EndDate);
    p[20] = Confirmed1;
    p[21] = Confirmed2;
    p[22] = Status;
    // User1 ends at byte 154. Bytes 155–156, and 464 between Direction and Flags, are never
    // written, so they are zero only when EncodeFixed allocated the buffer.
    User1.WriteTo(p + 23);
    Firm1.WriteTo(p + 157);
    User2.WriteTo(p + 229);
    Firm2.WriteTo(p + 361);
    WriteFixedText(p + 433, 30, Subject);
    p[463] = Direction;
    p[465] = char(Flags);
}

TCMTalkTable TCMTalkTable::ReadFrom(const char* p)
{
    TCMTalkTable t;
    t.TalkNo = ReadBE32(p);
    t.StartDate = ReadDateTime(p + 4);
    t.EndDate = ReadDateTime(p + 12);
    t.Confirmed1 = p[20];
    t.Confirmed2 = p[21];
    t.Status = p[22];
    t.User1 = TCMUserBlock::ReadFrom(p + 23);
    t.Firm1 = TFirmTable::ReadFrom(p + 157);
    t.User2 = TCMUserBlock::ReadFrom(p + 229);
    t.Firm2 = TFirmTable::ReadFrom(p + 361);
    t.Subject = ReadFixedText(p + 433, 30);
    t.Direction = p[463];
    t.Flags = TChatCallFlags(p[465]);
    return t;
}
