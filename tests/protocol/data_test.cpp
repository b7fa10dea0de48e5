/*
 * Tests the wire primitives under the dump: header layout and byte order, optional body
 * compression, fixed-width text fields in the ANSI code page, Unix time conversion, command-name
 * lookups, the file-list record type and the owning keyed list. Each test builds bytes with the
 * same helpers the protocol uses, such as BuildMessage, WriteBE32 and WriteFixedText. It then
 * reads them back through the matching decoder, so a change on either side shows up as a mismatch.
 */
#include "protocol/ansi.h"
#include "protocol/data.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

// BuildMessage's third argument becomes Address and its fourth becomes Ref. With 1 for both, byte
// order is the only difference: 00000001 at offset 12 is big-endian, and 01000000 at offset 16 is
// little-endian.
TEST(Header, RefTravelsLittleEndianWhileAddressIsBigEndian)
{
    const QByteArray wire = BuildMessage(cmHangup, QByteArray(), 1, 1);
    ASSERT_EQ(wire.size(), kHeaderSize);
    EXPECT_EQ(wire.mid(12, 4), QByteArray::fromHex("00000001"));
    EXPECT_EQ(wire.mid(16, 4), QByteArray::fromHex("01000000"));
    EXPECT_EQ(wire[8], char(cmHangup));
    EXPECT_EQ(wire[9], char(cfOk));
    EXPECT_EQ(wire[10], char(2));
    EXPECT_EQ(wire[11], char(0));

    const TChatMsgHdr h = DecodeHeader(wire.constData());
    EXPECT_EQ(h.Address, 1);
    EXPECT_EQ(h.Ref, 1);
    EXPECT_EQ(h.MsgLen, 0);
}

// Bodies above 1024 bytes are compressed only when the result is shorter. UncLen always keeps the
// original size and MsgLen the size sent, so MsgLen < UncLen is how a reader knows a body is
// compressed. Random noise does not shrink, so it goes out raw.
TEST(Header, CompressionOnlyAbove1024BytesAndOnlyWhenShorter)
{
    struct Case {
        const char* name;
        QByteArray body;
        bool compressed;
    };
    QByteArray noise(1025, Qt::Uninitialized);
    for (char& c : noise)
        c = char(QRandomGenerator::global()->bounded(256));
    const Case cases[] = {
        {"exactly 1024 compressible bytes", QByteArray(1024, 'a'), false},
        {"1025 compressible bytes", QByteArray(1025, 'a'), true},
        {"1025 incompressible bytes", noise, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray wire = BuildMessage(cmMessage, c.body, 7, 9);
        const TChatMsgHdr h = DecodeHeader(wire.constData());
        EXPECT_EQ(h.UncLen, c.body.size());
        EXPECT_EQ(h.MsgLen, wire.size() - kHeaderSize);
        EXPECT_EQ(h.MsgLen < h.UncLen, c.compressed);
        QByteArray restored(h.UncLen, Qt::Uninitialized);
        // An uncompressed body is simply the bytes after the header.
        if (c.compressed)
            ASSERT_TRUE(InflateBody(wire.constData() + kHeaderSize, h.MsgLen, restored.data(), h.UncLen));
        else
            restored = wire.mid(kHeaderSize);
        EXPECT_EQ(restored, c.body);
    }
}

TEST(FixedText, ReadAndWriteRules)
{
    struct Case {
        QByteArray field;
        QString text;
    };
    // A read stops at the first NUL and drops trailing spaces, tabs, CRs and LFs. With no NUL it
    // takes all 12 bytes, and bytes after a NUL are ignored. Other bytes are decoded through the
    // ANSI code page.
    const Case reads[] = {
        {QByteArray("ABC") + QByteArray(9, '\0'), QStringLiteral("ABC")},
        {QByteArray("ABC  ") + QByteArray(7, '\0'), QStringLiteral("ABC")},
        {QByteArray("ABC\t\r\n") + QByteArray(6, '\0'), QStringLiteral("ABC")},
        {QByteArray("ABCDEFGHIJKL"), QStringLiteral("ABCDEFGHIJKL")},
        {QByteArray("AB\0CD", 5) + QByteArray(7, 'x'), QStringLiteral("AB")},
        {QByteArray("\xc1\xe0\xed\xea") + QByteArray(8, '\0'), QStringLiteral("Банк")},
    };
    for (const Case& c : reads)
        EXPECT_EQ(ReadFixedText(c.field.constData(), 12), c.text) << c.field.toHex().constData();

    char field[12];
    // Writing truncates to the field width and leaves no terminator, so 15 letters keep only the
    // first 12. Shorter text is padded with NULs.
    WriteFixedText(field, 12, QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(QByteArray(field, 12), QByteArray("ABCDEFGHIJKL"));
    WriteFixedText(field, 12, QStringLiteral("Банк"));
    EXPECT_EQ(QByteArray(field, 12), QByteArray("\xc1\xe0\xed\xea") + QByteArray(8, '\0'));

    TFirmID id;
    id.Assign(QStringLiteral("BANKA"));
    EXPECT_EQ(id.ToString(), QStringLiteral("BANKA"));
}

TEST(AnsiCodePage, RoundTripsCyrillicAndReplacesWhatItLacks)
{
    // Cyrillic, typographic punctuation and the euro sign must all survive the trip to the code
    // page and back.
    const QString text = QStringLiteral("Ёлка №5 — «цена» €");
    EXPECT_EQ(ansi::ToUnicode(ansi::FromUnicode(text)), text);
    // Each character that the code page lacks becomes one '?', counted per character rather than
    // per UTF-16 unit. The emoji is a surrogate pair, yet it yields a single '?'.
    EXPECT_EQ(ansi::FromUnicode(QStringLiteral("漢😀x")), QByteArray("??x"));
    // Every byte decodes to some character; 0x98 is the code page's one hole.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    EXPECT_EQ(ansi::ToUnicode(all).size(), 256);
}

TEST(UnixDateTime, ZeroIsNoDateBothWays)
{
    // 0 and an invalid QDateTime map to each other, so a missing date survives a round trip. Other
    // values decode to local time.
    EXPECT_FALSE(DecodeUnixDateTime(0).isValid());
    EXPECT_EQ(EncodeUnixDateTime(QDateTime()), 0);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1700000000);
    EXPECT_EQ(EncodeUnixDateTime(DecodeUnixDateTime(1700000000)), 1700000000);
    EXPECT_EQ(DecodeUnixDateTime(1700000000), t);
    EXPECT_EQ(DecodeUnixDateTime(1700000000).timeSpec(), Qt::LocalTime);
}

// For an unknown type, CommandName gives "?" while TraceCommandName gives "$" plus uppercase hex,
// e.g. 51 gives $33 and 255 gives $FF. FormatIPv4 prints the most significant byte first.
TEST(CommandNames, NamesFlagsAndUnknownValues)
{
    EXPECT_EQ(CommandName(cmLogon), QStringLiteral("cmLogon"));
    EXPECT_EQ(CommandName(cmCancelTrade), QStringLiteral("cmCancelTrade"));
    EXPECT_EQ(CommandName(51), QStringLiteral("?"));
    EXPECT_EQ(TraceCommandName(51), QStringLiteral("$33"));
    EXPECT_EQ(TraceCommandName(255), QStringLiteral("$FF"));
    EXPECT_EQ(CallFlagsText(1), QStringLiteral("[cfHardWord]"));
    EXPECT_EQ(CallFlagsText(0), QStringLiteral("[]"));
    EXPECT_EQ(FormatIPv4(0x7F000001), QStringLiteral("127.0.0.1"));

    // 17 of the types from 0 to kMaxMsgType are list replies. ReplySize gives a fixed record size,
    // or kAnySize for commands with free-length bodies.
    int lists = 0;
    for (int t = 0; t <= kMaxMsgType; ++t)
        lists += IsListCommand(t);
    EXPECT_EQ(lists, 17);
    EXPECT_EQ(ReplySize(cmTrades), 718);
    EXPECT_EQ(ReplySize(cmHeartbeat), kAnySize);
}

// FileName is path, '/', name, and the slash stays even when the path is empty.
TEST(ChatFile, FileNameJoinsPathAndNameAndReadsTheRecord)
{
    TKoviChatFile docs(1, {}, QStringLiteral("DEAL"), QString(), QStringLiteral("rates.txt"), QStringLiteral("docs"));
    EXPECT_EQ(docs.FileName(), QStringLiteral("docs/rates.txt"));
    TKoviChatFile root(2, {}, QString(), QString(), QStringLiteral("CONFIG"), QString());
    EXPECT_EQ(root.FileName(), QStringLiteral("/CONFIG"));

    // The record layout: number as BE32 at offset 0, seconds as BE64 at 4, market at 12, firm
    // short name at 24, name at 66 and path at 126. Bytes 36 to 65 are left zero.
    QByteArray record(kFileTableSize, '\0');
    WriteBE32(record.data(), 42);
    WriteBE64(record.data() + 4, 1700000000);
    WriteFixedText(record.data() + 12, 12, QStringLiteral("DEAL"));
    WriteFixedText(record.data() + 24, 12, QStringLiteral("BNKA"));
    WriteFixedText(record.data() + 66, 60, QStringLiteral("SECS"));
    WriteFixedText(record.data() + 126, 30, QStringLiteral("FOND"));
    TKoviChatFile f(record.constData());
    EXPECT_EQ(f.No(), 42);
    EXPECT_EQ(f.Time().toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(f.Market(), QStringLiteral("DEAL"));
    EXPECT_EQ(f.FirmName(), QStringLiteral("BNKA"));
    EXPECT_EQ(f.FileName(), QStringLiteral("FOND/SECS"));
    // Loaded stays false until content is set.
    EXPECT_FALSE(f.Loaded());
    f.SetContent("x");
    EXPECT_TRUE(f.Loaded());
}

namespace {
// Counts live instances so the tests see what the list destroys.
struct Tracked {
    explicit Tracked(int v) : value(v) { ++alive; }
    ~Tracked() { --alive; }
    int value;
    // static inline gives all instances one shared counter without a separate definition. It
    // starts at 0 because no other test creates Tracked.
    static inline int alive = 0;
};
} // namespace

// Put replaces an item under the same text key, destroys the old item and drops its numeric index.
// Extract hands ownership out and removes both lookups. Delete, Clear and the list's destructor
// destroy whatever they remove.
TEST(ChatList, ReplacingAnItemDestroysItAndLeavesNoStaleIndex)
{
    {
        TKoviChatList<Tracked> list;
        list.Put(QStringLiteral("a"), 1, std::make_unique<Tracked>(1));
        list.Put(QStringLiteral("b"), 2, std::make_unique<Tracked>(2));
        EXPECT_EQ(Tracked::alive, 2);

        list.Put(QStringLiteral("a"), 3, std::make_unique<Tracked>(3));
        EXPECT_EQ(Tracked::alive, 2);
        EXPECT_EQ(list.Find(QStringLiteral("a"))->value, 3);
        EXPECT_EQ(list.Find(3)->value, 3);
        EXPECT_EQ(list.Find(1), nullptr) << "index of the replaced item must go with it";
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Find(QStringLiteral("A")), nullptr) << "keys compare with case";

        std::unique_ptr<Tracked> extracted = list.Extract(QStringLiteral("b"), 2);
        ASSERT_TRUE(extracted);
        EXPECT_EQ(list.Find(2), nullptr);
        EXPECT_EQ(Tracked::alive, 2);
        extracted.reset();

        list.Put(QStringLiteral("c"), 5, std::make_unique<Tracked>(5));
        list.Put(QStringLiteral("d"), 4, std::make_unique<Tracked>(4));
        // At this point the items are a3, d4 and c5; sorting by value gives 3, 4, 5.
        const auto sorted = list.ToSortedArray([](const Tracked* x, const Tracked* y) { return x->value < y->value; });
        ASSERT_EQ(sorted.size(), 3u);
        EXPECT_EQ(sorted[0]->value, 3);
        EXPECT_EQ(sorted[2]->value, 5);

        list.Delete(QStringLiteral("c"), 5);
        EXPECT_EQ(Tracked::alive, 2);
        list.Clear();
        EXPECT_EQ(Tracked::alive, 0);
        EXPECT_EQ(list.Count(), 0);
        list.Put(QStringLiteral("e"), 6, std::make_unique<Tracked>(6));
    }
    EXPECT_EQ(Tracked::alive, 0) << "destroying the list destroys its items";
}
