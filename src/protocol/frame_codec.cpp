/*
 * Frames received bytes. TFrameReader buffers stream pieces and decodes a header once enough bytes
 * are buffered. It checks the header's lengths through CheckFrameLengths before waiting for the
 * body, then hands header and body to MakeFrame, which inflates compressed bodies. ValidateFrame
 * checks a reply against the size table and rewrites the list envelope in native order in place,
 * so ListRecCount and ListRecSize may only be used after it. The transport_errors functions build
 * the error texts carried by EKoviChatTransportError.
 */
#include "protocol/frame_codec.h"

namespace {
// Hexadecimal as the error texts print it: upper-case digits, no prefix.
QString Hex(int value) { return QString::number(uint32_t(value), 16).toUpper(); }
} // namespace

namespace transport_errors {

QString E02WrongRecordSize(int recSize, int expected, int msgType)
{
    return QStringLiteral("E02: Неверный размер записи (%1, ожидалось %2) в таблице '%3'")
        .arg(recSize).arg(expected).arg(CommandName(msgType));
}
QString E08NotMarkets(int msgType)
{
    return QStringLiteral("E08: Ожидался список доступных рынков, получен пакет %1").arg(CommandName(msgType));
}
QString E09UnknownType(int msgType)
{
    return QStringLiteral("E09: Сервер вернул неизвестный пакет с типом 0x%1").arg(Hex(msgType));
}
QString E10QueueFull()
{
    return QStringLiteral("E10: Очередь выходящих сообщений переполнена. Попробуйте повторить операцию немного позже");
}
QString E11InvalidLength(qint64 length)
{
    return QStringLiteral("E11: От сервера получен пакет недопустимой длины: %1 байт(а)").arg(length);
}
QString E18WrongTableSize(int length, qint64 expected, int msgType)
{
    // The two numbers are filled by separate arg calls; the last call fills the name and the hex
    // type together.
    return QStringLiteral("E18: Неверный размер %1 (должно быть %2) таблицы '%3' (0x%4)")
        .arg(length).arg(expected).arg(CommandName(msgType), Hex(msgType));
}
QString E20WrongMessageSize(int length, qint64 expected, int msgType)
{
    return QStringLiteral("E20: Неверный размер %1 (должно быть %2) сообщения '%3' (0x%4)")
        .arg(length).arg(expected).arg(CommandName(msgType), Hex(msgType));
}
QString E22WrongTableFormat(int msgType)
{
    return QStringLiteral("E22: Неверный формат таблицы '%1'").arg(CommandName(msgType));
}
QString E23InflateFailed(int msgType, int wireLength, int uncompressedLength)
{
    return QStringLiteral("E23: Не удалось распаковать пакет '%1' (%2 байт(а), ожидалось %3 после распаковки)")
        .arg(CommandName(msgType)).arg(wireLength).arg(uncompressedLength);
}
QString NoServer()
{
    return QStringLiteral("Нет доступного сервера KOVI Dealing. Возможно сервер еще не запущен, либо возникли "
                          "сетевые проблемы. Обратитесь к обслуживающему персоналу.");
}

} // namespace transport_errors

using namespace transport_errors;

void CheckFrameLengths(const TChatMsgHdr& h, int maxUncompressed)
{
    // The wire length is bounded from the header alone, before any body byte is buffered.
    if (h.MsgLen < 0 || h.MsgLen > kMaxMsgLen)
        throw EKoviChatTransportError(E11InvalidLength(h.MsgLen));
    // UncLen is limited only when it exceeds MsgLen, which marks a compressed body. For example,
    // MsgLen 100 with UncLen 70000000 fails against the 67108864-byte default, while MsgLen 100
    // with UncLen 50 passes and nothing is inflated.
    if (h.UncLen < 0 || (h.MsgLen < h.UncLen && h.UncLen > maxUncompressed))
        throw EKoviChatTransportError(E11InvalidLength(h.UncLen));
}

std::unique_ptr<TKoviChatFrame> MakeFrame(const TChatMsgHdr& header, QByteArray wireBody)
{
    TChatMsgHdr h = header;
    // Only a body whose UncLen exceeds MsgLen is inflated; otherwise it is kept as received.
    if (h.MsgLen < h.UncLen) {
        QByteArray inflated(h.UncLen, Qt::Uninitialized);
        if (!InflateBody(wireBody.constData(), int(wireBody.size()), inflated.data(), h.UncLen))
            throw EKoviChatTransportError(E23InflateFailed(h.MsgType, h.MsgLen, h.UncLen));
        // After inflation the header no longer marks the body as compressed, and its length
        // matches the content the frame holds.
        h.MsgLen = h.UncLen;
        wireBody = std::move(inflated);
    }
    return std::make_unique<TKoviChatFrame>(h, std::move(wireBody));
}

void CheckMessageSize(const TKoviChatFrame& frame)
{
    // A negative ReplySize means the command has no fixed size, so the check is skipped.
    const int expected = ReplySize(frame.MsgType());
    if (expected >= 0 && expected != frame.Length())
        throw EKoviChatTransportError(E20WrongMessageSize(frame.Length(), expected, frame.MsgType()));
}

int ListRecCount(const TKoviChatFrame& frame)
{
    int32_t v;
    // memcpy reads the count in native order, which is correct only after ValidateFrame has
    // rewritten it. It also needs at least 8 bytes of content.
    std::memcpy(&v, frame.Content.constData(), 4);
    return v;
}

int ListRecSize(const TKoviChatFrame& frame)
{
    int32_t v;
    std::memcpy(&v, frame.Content.constData() + 4, 4);
    return v;
}

void ValidateFrame(TKoviChatFrame& frame)
{
    const int type = frame.Header.MsgType;
    // Unknown types are refused before anything else, failed replies included.
    if (type > kMaxMsgType)
        throw EKoviChatTransportError(E09UnknownType(type));
    // A failed reply carries the server's error text, so no size rule applies to it.
    if (!frame.Success())
        return;
    if (!IsListCommand(type)) {
        CheckMessageSize(frame);
        return;
    }
    if (frame.Length() < kListHeaderSize)
        throw EKoviChatTransportError(E22WrongTableFormat(type));
    // Consumers read the envelope in native order, straight from the content.
    char* content = frame.Content.data();
    // The values are written back in place so later readers need no byte swap. A second
    // ValidateFrame on the same frame would therefore read native values as big-endian.
    const int32_t recCount = ReadBE32(content);
    const int32_t recSize = ReadBE32(content + 4);
    std::memcpy(content, &recCount, 4);
    std::memcpy(content + 4, &recSize, 4);
    const int expectedSize = ReplySize(type);
    if (recSize != expectedSize)
        throw EKoviChatTransportError(E02WrongRecordSize(recSize, expectedSize, type));
    // This is computed in 64 bits so that a forged count times the size cannot overflow int. For
    // example, 2 trade records of 718 bytes need 1436 bytes plus kListHeaderSize.
    const qint64 expectedLength = qint64(recSize) * recCount + kListHeaderSize;
    if (frame.Length() != expectedLength)
        throw EKoviChatTransportError(E18WrongTableSize(frame.Length(), expectedLength, type));
}

void TFrameReader::Append(const char* data, qsizetype length)
{
    // Once every buffered byte has been consumed, the buffer is emptied before appending, so it
    // does not keep growing.
    if (fPos > 0 && fPos == fBuffer.size()) {
        fBuffer.clear();
        fPos = 0;
    }
    fBuffer.append(data, length);
}

std::unique_ptr<TKoviChatFrame> TFrameReader::Next()
{
    // Nothing is decoded until a whole header is buffered.
    if (Buffered() < kHeaderSize)
        return nullptr;
    const TChatMsgHdr h = DecodeHeader(fBuffer.constData() + fPos);
    // With LimitBodies set, the same limit caps the inflated size; otherwise the 64 MiB default
    // applies.
    CheckFrameLengths(h, fMaxBody < 0 ? kMaxUncompressedLen : fMaxBody);
    // The wire length is also held to the limit, on top of the protocol maximum checked above.
    if (fMaxBody >= 0 && h.MsgLen > fMaxBody)
        throw EKoviChatTransportError(E11InvalidLength(h.MsgLen));
    // Lengths are checked before this wait, so a forged MsgLen is refused at once instead of being
    // buffered up to.
    if (Buffered() < kHeaderSize + h.MsgLen)
        return nullptr;
    QByteArray body(fBuffer.constData() + fPos + kHeaderSize, h.MsgLen);
    fPos += kHeaderSize + h.MsgLen;
    // A fully consumed buffer is cleared. Otherwise, once more than 64 KiB have been consumed, the
    // front is dropped, so a partial frame waiting behind does not leave the buffer growing.
    if (fPos == fBuffer.size()) {
        fBuffer.clear();
        fPos = 0;
    } else if (fPos > 64 * 1024) {
        fBuffer.remove(0, fPos);
        fPos = 0;
    }
    return MakeFrame(h, std::move(body));
}
