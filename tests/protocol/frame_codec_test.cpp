/*
 * Tests the receive side: ValidateFrame's checks on a decoded frame, TFrameReader's reassembly of
 * a byte stream into frames, and MakeFrame's inflation of compressed bodies. Every error is an
 * EKoviChatTransportError with a coded message, and the tests compare that message in full.
 * TFrameReader checks the header lengths as soon as the header is buffered, before it waits for
 * the body. ValidateFrame then checks size and type and rewrites the list envelope in place for
 * ListRecCount and ListRecSize.
 */
#include "protocol/frame_codec.h"

#include <gtest/gtest.h>

namespace {

// The payload size is independent of recCount and recSize, so inconsistent envelopes can be built.
// The count and size are written big-endian.
QByteArray ListBody(int recCount, int recSize, int payloadBytes)
{
    QByteArray body(kListHeaderSize + payloadBytes, 'r');
    WriteBE32(body.data(), recCount);
    WriteBE32(body.data() + 4, recSize);
    return body;
}

// Equal lengths mark the body as not compressed.
TKoviChatFrame Frame(int msgType, QByteArray body, uint8_t flags = cfOk)
{
    TChatMsgHdr h;
    h.MsgType = uint8_t(msgType);
    h.Flags = flags;
    h.MsgLen = h.UncLen = int(body.size());
    return TKoviChatFrame(h, std::move(body));
}

// Returns the thrown message, or an empty string when the frame passes. Other exception types
// propagate to the test.
QString ValidationError(TKoviChatFrame frame)
{
    try {
        ValidateFrame(frame);
    } catch (const EKoviChatTransportError& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(FrameValidation, ReportsEachMalformedReplyWithItsText)
{
    struct Case {
        const char* name;
        TKoviChatFrame frame;
        QString error; // empty: valid
    };
    // The expected total is the envelope plus count times size, e.g. two 72-byte records need 152
    // bytes where the body has 80. It is computed wide enough not to overflow: 0x7FFFFFFF * 718 +
    // 8 = 1541893258554. cfBad skips the size checks, but a type above 50 is refused even then.
    const Case cases[] = {
        {"empty list", Frame(cmFirms, ListBody(0, 72, 0)), {}},
        {"two firms", Frame(cmFirms, ListBody(2, 72, 144)), {}},
        {"envelope of 7 bytes", Frame(cmFirms, QByteArray(7, '\0')),
         QStringLiteral("E22: Неверный формат таблицы 'cmFirms'")},
        {"wrong record size", Frame(cmFirms, ListBody(1, 71, 71)),
         QStringLiteral("E02: Неверный размер записи (71, ожидалось 72) в таблице 'cmFirms'")},
        {"records missing", Frame(cmFirms, ListBody(2, 72, 72)),
         QStringLiteral("E18: Неверный размер 80 (должно быть 152) таблицы 'cmFirms' (0x10)")},
        {"huge record count", Frame(cmTrades, ListBody(0x7FFFFFFF, 718, 0)),
         QStringLiteral("E18: Неверный размер 8 (должно быть 1541893258554) таблицы 'cmTrades' (0x2E)")},
        {"answer of 5 bytes", Frame(cmAnswer, QByteArray(5, '\0')),
         QStringLiteral("E20: Неверный размер 5 (должно быть 4) сообщения 'cmAnswer' (0x9)")},
        {"any size", Frame(cmTalkBody, QByteArray(3, 'x')), {}},
        {"failed reply skips size checks", Frame(cmFirms, QByteArray("no rights"), cfBad), {}},
        {"command above 50", Frame(51, QByteArray()), QStringLiteral("E09: Сервер вернул неизвестный пакет с типом 0x33")},
        {"command above 50 even when failed", Frame(200, QByteArray(), cfBad),
         QStringLiteral("E09: Сервер вернул неизвестный пакет с типом 0xC8")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidationError(c.frame), c.error) << c.name;
}

// ValidateFrame turns the envelope into native order in place, so ListRecCount and ListRecSize are
// right only after it has run.
TEST(FrameValidation, RewritesTheListEnvelopeInNativeOrder)
{
    TKoviChatFrame frame = Frame(cmFirms, ListBody(2, 72, 144));
    ValidateFrame(frame);
    EXPECT_EQ(ListRecCount(frame), 2);
    EXPECT_EQ(ListRecSize(frame), 72);
}

// The bodies are 0, 3000 and 4 bytes; the middle one is compressed by BuildMessage because it
// exceeds 1024. Pieces from one byte up to the whole stream put boundaries inside headers and
// inside bodies.
TEST(FrameReader, ReassemblesFramesSplitAnywhere)
{
    const QByteArray stream = BuildMessage(cmHeartbeat, QByteArray(), 0, 4)
        + BuildMessage(cmMessage, QByteArray(3000, 'z'), 17, 5) + BuildMessage(cmAnswer, QByteArray("1234"), 9, 6);
    for (int piece : {1, 7, 20, 21, 1000, int(stream.size())}) {
        TFrameReader reader;
        std::vector<std::unique_ptr<TKoviChatFrame>> frames;
        for (int at = 0; at < stream.size(); at += piece) {
            reader.Append(stream.mid(at, piece));
            // Next returns null until a whole frame is buffered, so every complete frame is
            // drained after each Append.
            while (auto f = reader.Next())
                frames.push_back(std::move(f));
        }
        ASSERT_EQ(frames.size(), 3u) << "piece " << piece;
        EXPECT_EQ(frames[0]->Header.Ref, 4);
        EXPECT_EQ(frames[1]->Content, QByteArray(3000, 'z'));
        EXPECT_EQ(frames[1]->Length(), 3000);
        EXPECT_EQ(frames[1]->Header.Address, 17);
        EXPECT_EQ(frames[2]->Content, QByteArray("1234"));
        EXPECT_EQ(reader.Buffered(), 0);
    }
}

// Only a header is appended, so the error must come from the header lengths before any body
// arrives. Refused cases are negative lengths, more than 500000 bytes on the wire, or an inflated
// length beyond that. The message quotes the rejected value: MsgLen when it is bad, otherwise
// UncLen.
TEST(FrameReader, RefusesBadLengthsBeforeBufferingTheBody)
{
    struct Case {
        const char* name;
        int msgLen;
        int uncLen;
        QString error;
    };
    const Case cases[] = {
        {"negative length", -1, -1, QStringLiteral("E11: От сервера получен пакет недопустимой длины: -1 байт(а)")},
        {"above 500000", 500001, 500001, QStringLiteral("E11: От сервера получен пакет недопустимой длины: 500001 байт(а)")},
        {"decompression bomb", 100, 1 << 30,
         QStringLiteral("E11: От сервера получен пакет недопустимой длины: 1073741824 байт(а)")},
        {"negative uncompressed length", 10, -5, QStringLiteral("E11: От сервера получен пакет недопустимой длины: -5 байт(а)")},
    };
    for (const Case& c : cases) {
        char wire[kHeaderSize];
        TChatMsgHdr h;
        h.MsgType = cmTalkBody;
        h.MsgLen = c.msgLen;
        h.UncLen = c.uncLen;
        EncodeHeader(h, wire);
        TFrameReader reader;
        reader.Append(wire, kHeaderSize);
        try {
            reader.Next();
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EKoviChatTransportError& e) {
            EXPECT_EQ(e.Message(), c.error) << c.name;
        }
    }
}

// LimitBodies caps both MsgLen and UncLen, so a small compressed body that would inflate past the
// limit is refused too. At the limit itself, Next just waits for the body.
TEST(FrameReader, ALimitedReaderRefusesLongerBodiesOnTheWireOrInflated)
{
    struct Case {
        const char* name;
        int msgLen;
        int uncLen;
        bool refused;
    };
    const Case cases[] = {
        {"at the limit", 1024, 1024, false},
        {"longer on the wire", 1025, 1025, true},
        {"inflating beyond it", 100, 1025, true},
    };
    for (const Case& c : cases) {
        TChatMsgHdr h;
        h.MsgType = cmLogon;
        h.MsgLen = c.msgLen;
        h.UncLen = c.uncLen;
        char wire[kHeaderSize];
        EncodeHeader(h, wire);
        TFrameReader reader;
        reader.LimitBodies(1024);
        reader.Append(wire, kHeaderSize);
        if (c.refused)
            EXPECT_THROW(reader.Next(), EKoviChatTransportError) << c.name;
        else
            EXPECT_EQ(reader.Next(), nullptr) << c.name << ": the body is still to come";
    }
}

// MakeFrame throws whenever inflation fails or yields a size other than UncLen, whether larger or
// smaller. The last check shows the same compressed body accepted when its true size is announced.
TEST(FrameReader, BodyThatDoesNotInflateToItsAnnouncedSize)
{
    const QByteArray packed = CompressBody(QByteArray(2000, 'q').constData(), 2000);
    struct Case {
        const char* name;
        QByteArray body;
        int uncLen;
    };
    const Case cases[] = {
        {"garbage", QByteArray(50, '\x55'), 2000},
        {"announces more than it holds", packed, 3000},
        {"announces less than it holds", packed, 1500},
        {"truncated stream", packed.left(packed.size() / 2), 2000},
    };
    for (const Case& c : cases) {
        TChatMsgHdr h;
        h.MsgType = cmTalkBody;
        h.MsgLen = int(c.body.size());
        h.UncLen = c.uncLen;
        EXPECT_THROW(MakeFrame(h, c.body), EKoviChatTransportError) << c.name;
    }
    TChatMsgHdr ok;
    ok.MsgType = cmTalkBody;
    ok.MsgLen = int(packed.size());
    ok.UncLen = 2000;
    EXPECT_EQ(MakeFrame(ok, packed)->Content, QByteArray(2000, 'q'));
}
