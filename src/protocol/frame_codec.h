#pragma once
// Turning received bytes into checked frames: the length checks that come before any body byte
// is buffered, inflation, and the validation of replies against the size table. The blocking
// transport and the event-driven local server share it; so does the fuzz target.

#include "diag/error.h"
#include "protocol/data.h"

#include <memory>

// Protocol and format errors of the transport (texts E02 to E23) and the reason of a state change.
KOVI_DECLARE_ERROR(EKoviChatTransportError, EKoviError);

// Uncompressed sizes above this are refused before anything is allocated: no real message comes
// near it, and a forged UncLen must not make the reader allocate gigabytes.
constexpr int kMaxUncompressedLen = 64 * 1024 * 1024;

namespace transport_errors {
QString E02WrongRecordSize(int recSize, int expected, int msgType);
QString E08NotMarkets(int msgType);
QString E09UnknownType(int msgType);
QString E10QueueFull();
QString E11InvalidLength(qint64 length);
QString E18WrongTableSize(int length, qint64 expected, int msgType);
QString E20WrongMessageSize(int length, qint64 expected, int msgType);
QString E22WrongTableFormat(int msgType);
QString E23InflateFailed(int msgType, int wireLength, int uncompressedLength);
QString NoServer();
} // namespace transport_errors

// E11 when MsgLen is below 0 or above 500000, UncLen is below 0, or a compressed body announces
// an UncLen beyond `maxUncompressed`.
void CheckFrameLengths(const TChatMsgHdr& header, int maxUncompressed = kMaxUncompressedLen);

// Builds the frame from a header in native order and the body as it came off the wire, inflating
// it when MsgLen < UncLen (E23 when it does not inflate to UncLen bytes).
std::unique_ptr<TKoviChatFrame> MakeFrame(const TChatMsgHdr& header, QByteArray wireBody);

// Checks a received reply: E09 for a command above 50; for a successful list reply E22, E02 and
// E18 (the list header is rewritten in native order on the way); for any other successful
// reply the exact size of the table (E20).
void ValidateFrame(TKoviChatFrame& frame);
void CheckMessageSize(const TKoviChatFrame& frame);

// Record count and size of a validated list reply (native order after ValidateFrame).
int ListRecCount(const TKoviChatFrame& frame);
int ListRecSize(const TKoviChatFrame& frame);

// Incremental reader for a byte stream that arrives in pieces: buffers at most one header plus
// the announced body, after the lengths were checked.
class TFrameReader {
public:
    void Append(const char* data, qsizetype length);
    void Append(const QByteArray& data) { Append(data.constData(), data.size()); }
    // The next whole frame, or null when more bytes are needed. Throws EKoviChatTransportError on
    // bad lengths or a body that does not inflate; the reader is unusable afterwards.
    std::unique_ptr<TKoviChatFrame> Next();
    qsizetype Buffered() const { return fBuffer.size() - fPos; }
    // Refuses (E11) frames whose body, on the wire or inflated, would be longer than `maxLength`:
    // a peer that has not logged on has no business sending more than a logon.
    void LimitBodies(int maxLength) { fMaxBody = maxLength; }

private:
    QByteArray fBuffer;
    qsizetype fPos = 0;
    int fMaxBody = -1; // -1: the protocol's own limits
};
