#pragma once
// Bodies of calls and talks. The call id, talk number or sequence number these commands need
// travels in the header's Address, not here.

#include "protocol/data_bodies_shared.h"

// cmCall request. The client leaves UserID empty and so calls the whole firm.
struct TCMCall {
    static constexpr int kSize = 55;
    QString UserID;
    QString FirmID;
    QString Subject;
    TChatCallFlags Flags = 0;

    void WriteTo(char* p) const;
    static TCMCall ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMCall> Decode(const char* data, int length) { return DecodeFixed<TCMCall>(data, length); }
    bool operator==(const TCMCall&) const = default;
};

// cmAsyncRingStart: somebody calls us.
struct TCMRingStart {
    static constexpr int kSize = 235;
    TCMUserBlock Caller;
    TFirmTable Firm;
    QString Subject;
    TChatCallFlags Flags = 0;

    void WriteTo(char* p) const;
    static TCMRingStart ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMRingStart> Decode(const char* data, int length) { return DecodeFixed<TCMRingStart>(data, length); }
    bool operator==(const TCMRingStart&) const = default;
};

// Reply to cmAnswer and to cmRefuseCall: the talk number.
struct TCMAnswerReply {
    static constexpr int kSize = 4;
    int TalkNo = 0;

    void WriteTo(char* p) const { WriteBE32(p, TalkNo); }
    static TCMAnswerReply ReadFrom(const char* p) { return {ReadBE32(p)}; }
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMAnswerReply> Decode(const char* data, int length) { return DecodeFixed<TCMAnswerReply>(data, length); }
    bool operator==(const TCMAnswerReply&) const = default;
};
using TCMRefuseCallReply = TCMAnswerReply;

// cmAsyncPickup: the called side answered.
struct TCMPickup {
    static constexpr int kSize = 208;
    int TalkNo = 0;
    TCMUserBlock Dealer;
    TFirmTable Firm;

    void WriteTo(char* p) const;
    static TCMPickup ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMPickup> Decode(const char* data, int length) { return DecodeFixed<TCMPickup>(data, length); }
    bool operator==(const TCMPickup&) const = default;
};

// cmRefuseCall request; the client sends the reason empty.
struct TCMRefuseCall {
    static constexpr int kSize = 30;
    QString Reason;

    void WriteTo(char* p) const { WriteFixedText(p, kSize, Reason); }
    static TCMRefuseCall ReadFrom(const char* p) { return {ReadFixedText(p, kSize)}; }
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMRefuseCall> Decode(const char* data, int length) { return DecodeFixed<TCMRefuseCall>(data, length); }
    bool operator==(const TCMRefuseCall&) const = default;
};

// cmAsyncCallRefused: the called side rejected our call.
struct TCMCallRefused {
    static constexpr int kSize = 34;
    int TalkNo = 0;
    QString Why;

    void WriteTo(char* p) const;
    static TCMCallRefused ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMCallRefused> Decode(const char* data, int length) { return DecodeFixed<TCMCallRefused>(data, length); }
    bool operator==(const TCMCallRefused&) const = default;
};

// cmMessage request: a talk command letter and its text, one byte a character, no terminator.
struct TCMMessage {
    char Cmd = 0;
    QString Text;

    QByteArray Encode() const;
    // Empty for an empty body; a body of one byte is the letter alone.
    static std::optional<TCMMessage> Decode(const char* data, int length);
    bool operator==(const TCMMessage&) const = default;
};

// cmAsyncMessage: a talk message from the other side, stamped by the server.
struct TCMAsyncMessage {
    static constexpr int kHeadSize = 9;
    QDateTime TimeStamp;
    char Cmd = 0;
    QString Text;

    QByteArray Encode() const;
    // Empty when the body is shorter than the time stamp and the letter.
    static std::optional<TCMAsyncMessage> Decode(const char* data, int length);
    bool operator==(const TCMAsyncMessage&) const = default;
};

// cmTalks request; the client sends no date.
struct TCMTalksRequest {
    static constexpr int kSize = 8;
    QDateTime TalkDate;

    void WriteTo(char* p) const { WriteDateTime(p, TalkDate); }
    static TCMTalksRequest ReadFrom(const char* p) { return {ReadDateTime(p)}; }
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMTalksRequest> Decode(const char* data, int length) { return DecodeFixed<TCMTalksRequest>(data, length); }
    bool operator==(const TCMTalksRequest&) const = default;
};

// A record of the cmTalks list. Bytes 155, 156 and 464 mean nothing to the client; they are
// written as zeros.
struct TCMTalkTable {
    static constexpr int kSize = 466;
    int TalkNo = 0;
    QDateTime StartDate;
    QDateTime EndDate;    // none while the talk goes on
    char Confirmed1 = 0;
    char Confirmed2 = 0;
    char Status = 0;      // 'A' active, 'R' rejected, any other finished
    TCMUserBlock User1;
    TFirmTable Firm1;
    TCMUserBlock User2;
    TFirmTable Firm2;
    QString Subject;
    char Direction = 0;
    TChatCallFlags Flags = 0;

    void WriteTo(char* p) const;
    static TCMTalkTable ReadFrom(const char* p);
    QByteArray Encode() const { return EncodeFixed(*this); }
    static std::optional<TCMTalkTable> Decode(const char* data, int length) { return DecodeFixed<TCMTalkTable>(data, length); }
    bool operator==(const TCMTalkTable&) const = default;
};
