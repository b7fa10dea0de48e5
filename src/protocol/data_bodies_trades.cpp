/*
 * Converts the capture-trade request and the trade-list record to and from their fixed big-endian
 * byte layouts. TCMCaptureTrade is a 233-byte head followed by the ticket in ANSI text, so its
 * Encode and Decode handle the variable length themselves. TCMTradeTable is a fixed 718-byte
 * record whose WriteTo and ReadFrom are driven by EncodeFixed and DecodeFixed from the header.
 * Each writer and its reader use the same offsets, so a field moved in one must move in the other.
 */
#include "protocol/data_bodies_trades.h"

#include "protocol/ansi.h"

QByteArray TCMCaptureTrade::Encode() const
{
    // The head is zero-filled first, so name fields skipped because an ID is set travel as zero
    // bytes.
    QByteArray body(kHeadSize, '\0');
    char* p = body.data();
    WriteBE32(p, TradeNo);
    // Only the day is kept: a valid date is cut to its midnight, and an invalid one is passed on
    // as an invalid QDateTime.
    WriteDateTime(p + 4, TradeDate.isValid() ? TradeDate.date().startOfDay() : QDateTime());
    WriteFixedText(p + 12, 12, CpFirmID);
    if (CpFirmID.isEmpty()) {
        WriteFixedText(p + 24, 48, CpFirmName);
        WriteFixedText(p + 72, 12, CpFirmCode);
    }
    p[84] = Status;
    WriteFixedText(p + 85, 12, DealType);
    WriteBE32(p + 97, TalkNo);
    WriteFixedText(p + 101, 12, CpUserID);
    if (CpUserID.isEmpty()) {
        WriteFixedText(p + 113, 60, CpUserName);
        WriteFixedText(p + 173, 60, CpUserEmail);
    }
    // The ticket has no length field of its own. Its length is whatever the body holds past byte
    // 233, and an empty ticket leaves a 233-byte body.
    return body + ansi::FromUnicode(Ticket);
}

std::optional<TCMCaptureTrade> TCMCaptureTrade::Decode(const char* p, int length)
{
    // A body of exactly 233 bytes decodes with an empty ticket.
    if (!p || length < kHeadSize)
        return std::nullopt;
    TCMCaptureTrade t;
    t.TradeNo = ReadBE32(p);
    t.TradeDate = ReadDateTime(p + 4);
    t.CpFirmID = ReadFixedText(p + 12, 12);
    // Name fields are read whatever the IDs hold; Encode left them zero-filled when the ID was
    // set.
    t.CpFirmName = ReadFixedText(p + 24, 48);
    t.CpFirmCode = ReadFixedText(p + 72, 12);
    t.Status = p[84];
    t.DealType = ReadFixedText(p + 85, 12);
    t.TalkNo = ReadBE32(p + 97);
    t.CpUserID = ReadFixedText(p + 101, 12);
    t.CpUserName = ReadFixedText(p + 113, 60);
    t.CpUserEmail = ReadFixedText(p + 173, 60);
    // length - kHeadSize cannot be negative here, because shorter bodies were refused above.
    t.Ticket = ansi::ToUnicode(p + kHeadSize, length - kHeadSize);
    return t;
}

void TCMTradeTable::WriteTo(char* p) const
{
    WriteBE32(p, TradeNo);
    WriteFixedText(p + 4, 12, UserID);
    WriteDateTime(p + 16, TradeDate);
    WriteDateTime(p + 24, EntryDate);
    WriteFixedText(p + 32, 12, CpFirmID);
    p[44] = Status;
    WriteFixedText(p + 45, 12, DealType);
    WriteBE32(p + 57, TalkNo);
    WriteFixedText(p + 61, 60, UserName);
    WriteFixedText(p + 121, 60, UserEMail);
    // Byte 181, between UserEMail (121..180) and Firm, is skipped. Firm fills 182..253, up to
    // CpFirmName at 254.
    Firm.WriteTo(p + 182);
    WriteFixedText(p + 254, 48, CpFirmName);
    WriteFixedText(p + 302, 12, CpFirmShort);
    WriteFixedText(p + 314, 12, CpUserID);
    WriteFixedText(p + 326, 60, CpUserName);
    WriteFixedText(p + 386, 60, CpUserEmail);
    WriteBE64(p + 446, OrderNo);
    WriteBE64(p + 454, MatchQty);
    // StatusText ends the record at 462 + 256 = 718, which is kSize.
    WriteFixedText(p + 462, 256, StatusText);
}

TCMTradeTable TCMTradeTable::ReadFrom(const char* p)
{
    // Reads 718 bytes with no bounds check of its own, so the caller must supply a whole record.
    TCMTradeTable t;
    t.TradeNo = ReadBE32(p);
    t.UserID = ReadFixedText(p + 4, 12);
    t.TradeDate = ReadDateTime(p + 16);
    t.EntryDate = ReadDateTime(p + 24);
    t.CpFirmID = ReadFixedText(p + 32, 12);
    t.Status = p[44];
    t.DealType = ReadFixedText(p + 45, 12);
    t.TalkNo = ReadBE32(p + 57);
    t.UserName = ReadFixedText(p + 61, 60);
    t.UserEMail = ReadFixedText(p + 121, 60);
    t.Firm = TFirmTable::ReadFrom(p + 182);
    t.CpFirmName = ReadFixedText(p + 254, 48);
    t.CpFirmShort = ReadFixedText(p + 302, 12);
    t.CpUserID = ReadFixedText(p + 314, 12);
    t.CpUserName = ReadFixedText(p + 326, 60);
    t.CpUserEmail = ReadFixedText(p + 386, 60);
    t.OrderNo = ReadBE64(p + 446);
    t.MatchQty = ReadBE64(p + 454);
    t.StatusText = ReadFixedText(p + 462, 256);
    return t;
}
