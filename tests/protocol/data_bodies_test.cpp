/*
 * Checks the codecs for message bodies and list replies. The round-trip test encodes one value of
 * each body type, decodes it back, and checks that bodies of the wrong length are refused;
 * BodyCase holds each case's lengths and type-specific decode checks. The layout tests compare the
 * encoder's output byte by byte with bodies built by hand through Layout at fixed offsets. The
 * remaining tests cover capture-trade counterparty rules, one-byte-per-character text, the list
 * envelope in big-endian and native byte order, and how TCMListReader clamps counts and sizes to
 * the bytes actually present.
 */
#include "protocol/data_bodies.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QDateTime kWhen(QDate(2024, 3, 15), QTime(10, 30, 5));
const TFirmTable kBankA{QStringLiteral("BANKA"), QStringLiteral("Банк А"), QStringLiteral("BNKA")};
const TFirmTable kBankB{QStringLiteral("BANKB"), QStringLiteral("Bank B Long Name"), QStringLiteral("BNKB")};
const TCMUserBlock kIvanov{QStringLiteral("IVANOV"), QStringLiteral("Иван Иванов"), QStringLiteral("ivanov@banka.ru")};
const TCMUserBlock kPetrov{QStringLiteral("PETROV"), QStringLiteral("Petr Petrov"), QStringLiteral("petrov@bankb.ru")};

// A body laid out by hand at the documented offsets, independent of the field writers.
class Layout {
public:
    // Starts zero-filled, so every byte not written stays zero, which is how the encoders pad
    // fixed fields.
    explicit Layout(int size) : fBytes(size, '\0') {}
    // Copies the characters without a terminator; the bytes after them are the zeros left by the
    // constructor.
    Layout& Text(int offset, const char* text) { fBytes.replace(offset, qstrlen(text), text); return *this; }
    Layout& Byte(int offset, char c) { fBytes[offset] = c; return *this; }
    // Writes the most significant byte first: 0x00060004 becomes bytes 00 06 00 04.
    Layout& BE32(int offset, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            fBytes[offset + i] = char(v >> (24 - 8 * i));
        return *this;
    }
    Layout& BE64(int offset, uint64_t v)
    {
        // A 64-bit value is its high 32-bit half followed by its low half, both big-endian.
        BE32(offset, uint32_t(v >> 32));
        return BE32(offset + 4, uint32_t(v));
    }
    // Firm block of 72 bytes: ID at 0, name at 12, code at 60, matching the spacing that follows
    // Firm in the ring-start layout.
    Layout& Firm(int offset) // kBankB in ASCII
    {
        return Text(offset, "BANKB").Text(offset + 12, "Bank B Long Name").Text(offset + 60, "BNKB");
    }
    // User block: ID at 0, name at 12, mail at 72; the next field follows it 132 bytes later.
    Layout& User(int offset) // kPetrov
    {
        return Text(offset, "PETROV").Text(offset + 12, "Petr Petrov").Text(offset + 72, "petrov@bankb.ru");
    }
    operator QByteArray() const { return fBytes; }

private:
    QByteArray fBytes;
};

// Only types with a kSize member count as fixed size; all others are treated as variable length.
template <class T>
concept FixedSize = requires { T::kSize; };

struct BodyCase {
    const char* name;
    QByteArray body;
    int exactSize;    // -1: variable length
    // Used as shortestBody - 1 in the length check; when it stays 0, that check passes -1 and
    // expects the decoder to refuse it.
    int shortestBody; // the decoder refuses anything shorter
    // Decodes and compares with the encoded value, while decodes only checks that decoding
    // succeeded.
    std::function<bool(const char*, int)> decodesToOriginal;
    std::function<bool(const char*, int)> decodes;
};

template <class T>
BodyCase Body(const char* name, const T& record, int shortestBody = 0)
{
    int exactSize = -1;
    // For a fixed-size type, kSize overrides the given shortestBody, so exactly that many bytes
    // are valid.
    if constexpr (FixedSize<T>)
        exactSize = shortestBody = T::kSize;
    return {name, record.Encode(), exactSize, shortestBody,
            [record](const char* d, int n) {
                const std::optional<T> decoded = T::Decode(d, n);
                return decoded && *decoded == record;
            },
            [](const char* d, int n) { return T::Decode(d, n).has_value(); }};
}

} // namespace

TEST(Bodies, EveryBodyDecodesToWhatWasEncodedAndRefusesWrongLengths)
{
    TCMTalkTable talk{501, kWhen, kWhen.addSecs(600), 'Y', 'N', 'F', kIvanov, kBankA, kPetrov, kBankB,
                      QStringLiteral("USD/RUB"), 'O', 1};
    TCMTradeTable trade{77, QStringLiteral("IVANOV"), kWhen.date().startOfDay(), kWhen, QStringLiteral("BANKB"), 'w',
                        QStringLiteral("FX"), 501, QStringLiteral("Иван Иванов"), QStringLiteral("ivanov@banka.ru"),
                        kBankA, QStringLiteral("Bank B Long Name"), QStringLiteral("BNKB"), QStringLiteral("PETROV"),
                        QStringLiteral("Petr Petrov"), QStringLiteral("petrov@bankb.ru"), 9000000000LL, -5,
                        QStringLiteral("Заявка снята")};
    // Empty fields are passed as {} so the round trip also covers unset values.
    TCMCaptureTrade capture{77, kWhen.date().startOfDay(), {}, QStringLiteral("Bank C"), QStringLiteral("BNKC"), 'E',
                            QStringLiteral("FX"), 501, {}, QStringLiteral("Сидор"), QStringLiteral("s@c.ru"),
                            QStringLiteral(R"({"DealType":"FX","Amount":"1000000"})")};
    // Minimum lengths for variable bodies: admin message 13 bytes, message 1 letter, async message
    // 8-byte stamp plus a letter, capture trade 233 fixed bytes before its free text.
    const BodyCase cases[] = {
        Body("logon plain", TCMLogonPlain{QStringLiteral("DEAL"), QStringLiteral("IVANOV"), QStringLiteral("secret"), 6, 4}),
        Body("logon hashed", TCMLogonHashed{6, 4, QStringLiteral("DEAL"), QStringLiteral("IVANOV"),
                                            QByteArray::fromHex("00112233445566778899aabbccddeeff"), 'R',
                                            QStringLiteral("KoviDealing 1.0")}),
        Body("logon reply", TCMLogonReply{QStringLiteral("BANKA"), 'A', 500000, 7, 30, 'R', QStringLiteral("Server 1"),
                                          0x0123456789ABCDEFLL, 'Y', QStringLiteral("Иван Иванов"),
                                          QStringLiteral("ivanov@banka.ru"), QStringLiteral("Банк А"), QStringLiteral("BNKA")}),
        Body("market", TCMMarketTable{QStringLiteral("DEAL"), QStringLiteral("Межбанковский рынок")}),
        Body("firm", kBankA),
        Body("access mode", TCMAsyncAccMode{'S'}),
        Body("admin message", TCMAsyncAdminMsg{QStringLiteral("Сервер остановится в 18:00")}, 13),
        Body("change password", TCMChangePassword{QStringLiteral("IVANOV"), QByteArray(16, '\x01'), QByteArray(16, '\xfe')}),
        Body("firm status", TCMFirmStatusTable{QStringLiteral("BANKB"), 'A'}),
        Body("file list request", TCMFileListRequest{QStringLiteral("docs")}),
        Body("file record", TCMFileTable{42, kWhen, QStringLiteral("DEAL"), QStringLiteral("BNKA"), QStringLiteral("Иван"),
                                         QStringLiteral("rates.txt"), QStringLiteral("docs")}),
        Body("call", TCMCall{{}, QStringLiteral("BANKB"), QStringLiteral("USD/RUB"), 1}),
        Body("ring start", TCMRingStart{kPetrov, kBankB, QStringLiteral("Тема"), 1}),
        Body("answer reply", TCMAnswerReply{501}),
        Body("pickup", TCMPickup{501, kPetrov, kBankB}),
        Body("refuse call", TCMRefuseCall{QStringLiteral("busy")}),
        Body("call refused", TCMCallRefused{501, QStringLiteral("занят")}),
        Body("message", TCMMessage{'M', QStringLiteral("Привет, 1.5 ")}, 1),
        Body("message letter alone", TCMMessage{'P', {}}, 1),
        Body("async message", TCMAsyncMessage{kWhen, 'M', QStringLiteral("Ответ")}, 9),
        Body("async message without stamp", TCMAsyncMessage{{}, 'p', {}}, 9),
        Body("talks request", TCMTalksRequest{}),
        Body("talk record", talk),
        Body("capture trade", capture, 233),
        Body("capture trade without ticket", TCMCaptureTrade{0, {}, QStringLiteral("BANKB"), {}, {}, 0, {}, 0,
                                                             QStringLiteral("PETROV"), {}, {}, {}}, 233),
        Body("trades request", TCMTradesRequest{kWhen}),
        Body("trade record", trade),
        Body("cancel trade", TCMCancelTrade{77}),
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const char* d = c.body.constData();
        const int n = int(c.body.size());
        // Only fixed-size bodies must have exactly kSize bytes and refuse a body one byte longer.
        if (c.exactSize >= 0) {
            EXPECT_EQ(n, c.exactSize);
            const QByteArray longer = c.body + '\0';
            EXPECT_FALSE(c.decodes(longer.constData(), n + 1));
        }
        EXPECT_TRUE(c.decodesToOriginal(d, n));
        // For a fixed body this is kSize - 1, one byte short; for a variable body it is one byte
        // below its minimum.
        EXPECT_FALSE(c.decodes(d, c.shortestBody - 1));
        // An empty null body must be refused by every type.
        EXPECT_FALSE(c.decodes(nullptr, 0));
    }
}

TEST(Bodies, KnownLayoutsMatchByteForByte)
{
    struct Case {
        const char* name;
        QByteArray encoded;
        QByteArray handBuilt;
        std::function<bool(const QByteArray&)> decodesToOriginal;
    };
    // Builds the expected bytes separately from the encoder, so a mismatch in either the encoder
    // or the hand-built layout shows up.
    auto layout = [](const char* name, const auto& record, QByteArray handBuilt) {
        using T = std::decay_t<decltype(record)>;
        return Case{name, record.Encode(), std::move(handBuilt), [record](const QByteArray& b) {
                        // DecodeBody reads the hand-built bytes, so decoding is checked against
                        // the layout and not only against the encoder's own output.
                        const std::optional<T> decoded = DecodeBody<T>(b);
                        return decoded && *decoded == record;
                    }};
    };
    const qint64 when = kWhen.toSecsSinceEpoch();
    const Case cases[] = {
        layout("logon reply",
               TCMLogonReply{QStringLiteral("BANKA"), 'N', 500000, 7, 30, 'E', QStringLiteral("SRV"), 0x0102030405060708LL,
                             'N', QStringLiteral("Ivan"), QStringLiteral("i@a.ru"), QStringLiteral("Bank A"), QStringLiteral("BNKA")},
               Layout(245).Text(0, "BANKA").Byte(12, 'N').BE32(13, 500000).BE32(17, 7).BE32(21, 30).Byte(25, 'E')
                   .Text(26, "SRV").BE64(56, 0x0102030405060708ULL).Byte(64, 'N').Text(65, "Ivan").Text(125, "i@a.ru")
                   .Text(185, "Bank A").Text(233, "BNKA")),
        layout("logon plain", TCMLogonPlain{QStringLiteral("DEAL"), QStringLiteral("IVANOV"), QStringLiteral("0123456789")},
               Layout(38).Text(0, "DEAL").Text(12, "IVANOV").Text(24, "0123456789").BE32(34, 0x00060004)),
        layout("logon hashed",
               TCMLogonHashed{6, 4, QStringLiteral("DEAL"), QStringLiteral("IVANOV"), QByteArray(16, 'h'), 'E', QStringLiteral("Kovi")},
               Layout(105).BE32(0, 0x00060004).Text(4, "DEAL").Text(16, "IVANOV").Text(28, "hhhhhhhhhhhhhhhh").Byte(44, 'E')
                   .Text(45, "Kovi")),
        layout("change password", TCMChangePassword{QStringLiteral("IVANOV"), QByteArray(16, 'o'), QByteArray(16, 'n')},
               Layout(44).Text(0, "IVANOV").Text(12, "oooooooooooooooo").Text(28, "nnnnnnnnnnnnnnnn")),
        layout("call to a firm", TCMCall{{}, QStringLiteral("BANKB"), QStringLiteral("USD/RUB"), 1},
               Layout(55).Text(12, "BANKB").Text(24, "USD/RUB").Byte(54, 1)),
        layout("ring start", TCMRingStart{kPetrov, kBankB, QStringLiteral("USD/RUB"), 1},
               Layout(235).User(0).Firm(132).Text(204, "USD/RUB").Byte(234, 1)),
        layout("pickup", TCMPickup{501, kPetrov, kBankB}, Layout(208).BE32(0, 501).User(4).Firm(136)),
        layout("call refused", TCMCallRefused{501, QStringLiteral("busy")}, Layout(34).BE32(0, 501).Text(4, "busy")),
        layout("async message", TCMAsyncMessage{kWhen, 'M', QStringLiteral("Hi")},
               Layout(11).BE64(0, uint64_t(when)).Byte(8, 'M').Text(9, "Hi")),
        layout("admin message", TCMAsyncAdminMsg{QStringLiteral("Stop at 18:00")}, Layout(26).Text(13, "Stop at 18:00")),
        layout("talk record",
               TCMTalkTable{501, kWhen, {}, 'Y', 'N', 'A', kPetrov, kBankB, kPetrov, kBankB, QStringLiteral("USD/RUB"), 'I', 1},
               Layout(466).BE32(0, 501).BE64(4, uint64_t(when)).Byte(20, 'Y').Byte(21, 'N').Byte(22, 'A').User(23).Firm(157)
                   .User(229).Firm(361).Text(433, "USD/RUB").Byte(463, 'I').Byte(465, 1)),
        layout("trade record",
               TCMTradeTable{77, QStringLiteral("IVANOV"), kWhen, kWhen, QStringLiteral("BANKC"), 'M', QStringLiteral("FX"), -1,
                             QStringLiteral("Ivan"), QStringLiteral("i@a.ru"), kBankB, QStringLiteral("Bank C"),
                             QStringLiteral("BNKC"), QStringLiteral("SIDOROV"), QStringLiteral("Sidor"), QStringLiteral("s@c.ru"),
                             0x1122334455667788LL, 1000, QStringLiteral("matched")},
               Layout(718).BE32(0, 77).Text(4, "IVANOV").BE64(16, uint64_t(when)).BE64(24, uint64_t(when)).Text(32, "BANKC")
                   .Byte(44, 'M').Text(45, "FX").BE32(57, 0xFFFFFFFF).Text(61, "Ivan").Text(121, "i@a.ru").Firm(182)
                   .Text(254, "Bank C").Text(302, "BNKC").Text(314, "SIDOROV").Text(326, "Sidor").Text(386, "s@c.ru")
                   .BE64(446, 0x1122334455667788ULL).BE64(454, 1000).Text(462, "matched")),
        layout("file record",
               TCMFileTable{42, kWhen, QStringLiteral("DEAL"), QStringLiteral("BNKA"), QStringLiteral("Ivan"),
                            QStringLiteral("rates.txt"), QStringLiteral("docs")},
               Layout(156).BE32(0, 42).BE64(4, uint64_t(when)).Text(12, "DEAL").Text(24, "BNKA").Text(36, "Ivan")
                   .Text(66, "rates.txt").Text(126, "docs")),
        layout("firm status", TCMFirmStatusTable{QStringLiteral("BANKB"), 'A'}, Layout(13).Text(0, "BANKB").Byte(12, 'A')),
        layout("cancel trade", TCMCancelTrade{77}, Layout(4).BE32(0, 77)),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hex strings are compared so that a failure prints the differing bytes.
        EXPECT_EQ(c.encoded.toHex(), c.handBuilt.toHex());
        EXPECT_TRUE(c.decodesToOriginal(c.handBuilt));
    }
}

TEST(Bodies, CaptureTradeNamesTheCounterpartyByIdOrByNameNeverBoth)
{
    // A counterparty ID is given, so the name, code and user fields marked ignored must not reach
    // the body.
    TCMCaptureTrade byID{77, kWhen, QStringLiteral("BANKB"), QStringLiteral("ignored"), QStringLiteral("ignored"), 'F',
                         QStringLiteral("FX"), 501, QStringLiteral("PETROV"), QStringLiteral("ignored"),
                         QStringLiteral("ignored"), QStringLiteral("{}")};
    EXPECT_EQ(byID.Encode().toHex(),
              QByteArray(Layout(235).BE32(0, 77).BE64(4, uint64_t(kWhen.date().startOfDay().toSecsSinceEpoch()))
                             .Text(12, "BANKB").Byte(84, 'F').Text(85, "FX").BE32(97, 501).Text(101, "PETROV")
                             .Text(233, "{}")).toHex())
        << "bytes 24 to 83 and 113 to 232 stay zero, the date loses its time of day";

    // With no counterparty ID, the name and code are written, and an empty free text gives exactly
    // the 233 fixed bytes.
    TCMCaptureTrade byName{0, {}, {}, QStringLiteral("Bank C"), QStringLiteral("BNKC"), 0, {}, 0, {},
                           QStringLiteral("Sidor"), QStringLiteral("s@c.ru"), {}};
    EXPECT_EQ(byName.Encode().toHex(),
              QByteArray(Layout(233).Text(24, "Bank C").Text(72, "BNKC").Text(113, "Sidor").Text(173, "s@c.ru")).toHex());
}

TEST(Bodies, TextBodiesTravelOneBytePerCharacter)
{
    EXPECT_EQ((TCMMessage{'P', {}}.Encode()), QByteArray("P"));
    // Each of the two Cyrillic letters becomes a single byte after the message letter.
    EXPECT_EQ((TCMMessage{'M', QStringLiteral("Да")}.Encode()), QByteArray("M\xc4\xe0"));
    // The explicit length 5 keeps the trailing \x01 byte in the body.
    const std::optional<TCMMessage> withBlanks = DecodeBody<TCMMessage>(QByteArray("M a \x01", 5));
    ASSERT_TRUE(withBlanks);
    EXPECT_EQ(withBlanks->Text, QStringLiteral(" a \x01")) << "free text is not trimmed like a fixed field";

    const QString tooLong(300, u'x');
    // 300 characters are cut to 255 after the 13-byte prefix, and decoding returns the first 255.
    const QByteArray admin = TCMAsyncAdminMsg{tooLong}.Encode();
    EXPECT_EQ(admin.size(), 13 + 255);
    EXPECT_EQ(DecodeBody<TCMAsyncAdminMsg>(admin)->Text, tooLong.left(255));
    // A body of only the 13-byte prefix decodes to empty text, whatever those bytes hold.
    EXPECT_EQ(DecodeBody<TCMAsyncAdminMsg>(QByteArray(13, 'z'))->Text, QString());
}

TEST(ListReplies, EnvelopeIsBigEndianOnTheWireAndReadsInEitherOrder)
{
    const QByteArray body = EncodeList(std::vector<TFirmTable>{kBankA, kBankB});
    ASSERT_EQ(body.size(), 8 + 2 * 72);
    // Count 2 and record size 72 (hex 48), each as a big-endian 32-bit word.
    EXPECT_EQ(body.left(8).toHex(), QByteArray("0000000200000048"));
    EXPECT_EQ(body.mid(8, 72), kBankA.Encode());

    const TCMListReader wire(body.constData(), int(body.size()), loBigEndian);
    EXPECT_EQ(wire.Records<TFirmTable>(), (std::vector<TFirmTable>{kBankA, kBankB}));

    QByteArray validated = body; // as the transport leaves it
    const int32_t count = 2, size = 72;
    // memcpy writes the header in host byte order, which the reader must be told through loNative.
    std::memcpy(validated.data(), &count, 4);
    std::memcpy(validated.data() + 4, &size, 4);
    const TCMListReader native(validated.constData(), int(validated.size()), loNative);
    EXPECT_EQ(native.RecCount(), 2);
    EXPECT_EQ(native.RecSize(), 72);
    EXPECT_EQ(native.Records<TFirmTable>(), (std::vector<TFirmTable>{kBankA, kBankB}));

    const QByteArray empty = EncodeList(std::vector<TFirmTable>{});
    // An empty list still carries the record size 72, and the reader finds no records after the
    // 8-byte header.
    EXPECT_EQ(empty.toHex(), QByteArray("0000000000000048"));
    EXPECT_EQ(TCMListReader(empty.constData(), 8, loBigEndian).Available(), 0);
}

TEST(ListReplies, ReaderNeverReachesPastTheBody)
{
    struct Case {
        const char* name;
        int length;  // body bytes, envelope included
        int32_t count;
        int32_t size;
        // The count the reader must report: the claimed count capped at the whole records present,
        // or 0 when the envelope, count or size is invalid.
        int available;
    };
    const Case cases[] = {
        {"no envelope", 7, 1, 1, 0},
        {"count beyond the records", 8 + 2 * 13 + 5, 3, 13, 2},
        {"fewer claimed than present", 8 + 2 * 13, 1, 13, 1},
        {"negative count", 8 + 13, -1, 13, 0},
        {"zero size", 8 + 13, 1, 0, 0},
        {"negative size", 8 + 13, 1, -13, 0},
        {"huge size", 8 + 13, 1, INT32_MAX, 0},
        {"huge count", 8 + 3 * 13, INT32_MAX, 13, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray body(c.length, 'x');
        // A body shorter than 8 bytes gets no header, leaving it all 'x'.
        if (c.length >= 8) {
            WriteBE32(body.data(), c.count);
            WriteBE32(body.data() + 4, c.size);
        }
        const TCMListReader list(body.constData(), c.length, loBigEndian);
        EXPECT_EQ(list.Available(), c.available);
        // Asking for the index one past the last valid record returns null.
        EXPECT_EQ(list.Record(c.available), nullptr);
        if (c.available > 0) {
            // The last record the reader hands out ends at or before the end of the body.
            EXPECT_LE(list.Record(c.available - 1) + c.size, body.constData() + c.length);
        }
        // 13-byte records match TCMFirmStatusTable's 13-byte layout, so every available record
        // decodes.
        EXPECT_EQ(int(list.Records<TCMFirmStatusTable>().size()), c.available);
    }

    // The list claims 4-byte records, shorter than the 72 bytes a TFirmTable needs.
    QByteArray shortRecords = EncodeList(4, {QByteArray(4, 'a')});
    EXPECT_TRUE(TCMListReader(shortRecords.constData(), int(shortRecords.size()), loBigEndian).Records<TFirmTable>().empty())
        << "records smaller than the type are not read at all";
}
