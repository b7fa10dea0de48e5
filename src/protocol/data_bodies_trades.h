#pragma once
// Bodies of trades. Status letters stay letters here; their meaning belongs to the trade model.

#include "protocol/data_bodies_shared.h"

// cmCaptureTrade request: the fixed head, then the deal ticket as JSON text (none: head alone).
// The counterparty is named either by its IDs or, when an ID is empty, by name and code: the
// encoder writes the name fields only when the matching ID is empty.
struct TCMCaptureTrade {
    static constexpr int kHeadSize = 233;
    int TradeNo = 0;
    QDateTime TradeDate;  // the date counts; the encoder drops the time of day
    QString CpFirmID;
    QString CpFirmName;
    QString CpFirmCode;
    char Status = 0;      // 'E', 'F' or 'C'; 0 for any other status
    QString DealType;
    int TalkNo = 0;
    QString CpUserID;
    QString CpUserName;
    QString CpUserEmail;
    QString Ticket;

    QByteArray Encode() const;
    // Empty when the body is shorter than the head.
    static std::optional<TCMCaptureTrade> Decode(const char* data, int length);
    bool operator==(const TCMCaptureTrade&) const = default;
};

// cmTrades request; the client sends no date.
struct TCMTradesRequest {
    static constexpr int kSize = 8;
    QDateTime TradeDate;

    void WriteTo(char* p) const { WriteDateTime(p, TradeDate); }
    static TCMTradesRequest ReadFrom(const char* p) { return {ReadDateTime(p)}; }
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMTradesRequest> Decode(const char* data, int length) { return DecodeFixed<TCMTradesRequest>(data, length); }
    bool operator==(const TCMTradesRequest&) const = default;
};

// A record of the cmTrades list. Byte 181 means nothing to the client and is written as zero.
struct TCMTradeTable {
    static constexpr int kSize = 718;
    int TradeNo = 0;
    QString UserID;       // the own dealer
    QDateTime TradeDate;
    QDateTime EntryDate;
    QString CpFirmID;     // empty when the counterparty firm is unknown
    char Status = 0;
    QString DealType;
    int TalkNo = 0;       // 0 or less: the trade came from no talk
    QString UserName;
    QString UserEMail;
    TFirmTable Firm;      // the own firm
    QString CpFirmName;
    QString CpFirmShort;
    QString CpUserID;
    QString CpUserName;
    QString CpUserEmail;
    qint64 OrderNo = 0;
    qint64 MatchQty = 0;
    QString StatusText;

    void WriteTo(char* p) const;
    static TCMTradeTable ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMTradeTable> Decode(const char* data, int length) { return DecodeFixed<TCMTradeTable>(data, length); }
    bool operator==(const TCMTradeTable&) const = default;
};

// cmCancelTrade request: withdraw the exchange order of a trade.
struct TCMCancelTrade {
    static constexpr int kSize = 4;
    int TradeNo = 0;

    void WriteTo(char* p) const { WriteBE32(p, TradeNo); }
    static TCMCancelTrade ReadFrom(const char* p) { return {ReadBE32(p)}; }
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMCancelTrade> Decode(const char* data, int length) { return DecodeFixed<TCMCancelTrade>(data, length); }
    bool operator==(const TCMCancelTrade&) const = default;
};
