// The abbreviation table: normalised entries, one per short text, sorted; its XML form.
#include "settings/xml_element.h"
#include "talk/abbreviations.h"
#include "ticket/print_qstring.h"

#include <gtest/gtest.h>

namespace {

// Input short and long text, and what the TAbbreviation constructor should turn them into.
struct TNormaliseCase {
    QString ShortIn, LongIn, ShortOut, LongOut;
};

TEST(AbbreviationTest, NormalisesShortAndLongText)
{
    // 300 characters, more than the 255 the long text keeps.
    const QString longText = QString(300, u'x');
    // One character outside the BMP, so it takes two UTF-16 units.
    const QString emoji = QStringLiteral("\U0001F600");
    // The short text is trimmed, upper-cased and cut to 7 units: "usd12345" becomes "USD1234". In
    // the emoji case, "abcdef" plus the pair is 8 units, and a cut at 7 would keep a lone high
    // surrogate. The long side is 254 + 2 = 256 units, and a cut at 255 splits the pair too, so
    // 254 remain. Upper-casing also covers Cyrillic.
    const TNormaliseCase cases[] = {
        {QStringLiteral("usd12345"), QStringLiteral("a"), QStringLiteral("USD1234"), QStringLiteral("a")},
        {QStringLiteral(" \t mu \r\n"), QStringLiteral("  MIO USD  "), QStringLiteral("MU"), QStringLiteral("MIO USD")},
        // the cut would leave a blank at the end: gone, so normalising again changes nothing
        {QStringLiteral("abcdef gh"), longText, QStringLiteral("ABCDEF"), QString(255, u'x')},
        // the cut would split a surrogate pair: the whole character goes
        {QStringLiteral("abcdef") + emoji, QString(254, u'y') + emoji, QStringLiteral("ABCDEF"), QString(254, u'y')},
        {QStringLiteral("\u0434\u0434"), QString(), QStringLiteral("\u0414\u0414"), QString()},
    };
    for (const TNormaliseCase& c : cases) {
        SCOPED_TRACE(c.ShortIn.toStdString());
        const TAbbreviation abbr(c.ShortIn, c.LongIn);
        EXPECT_EQ(abbr.ShortText(), c.ShortOut);
        EXPECT_EQ(abbr.LongText(), c.LongOut);
        // Building from already normalised text must give an equal entry, so normalising twice
        // changes nothing.
        const TAbbreviation again(abbr.ShortText(), abbr.LongText());
        EXPECT_EQ(again, abbr);
    }
}

TEST(AbbreviationsTest, NewTableHoldsTheDefaultsSorted)
{
    const TAbbreviations table;
    ASSERT_EQ(table.Count(), 36);
    // Strictly increasing case-insensitive order proves the defaults are sorted and hold no two
    // equal short texts.
    for (int i = 1; i < table.Count(); ++i)
        EXPECT_LT(QString::compare(table.GetItem(i - 1).ShortText(), table.GetItem(i).ShortText(), Qt::CaseInsensitive), 0);
    for (const TDefaultAbbreviation& d : DefaultAbbreviations) {
        const TAbbreviation* found = table.Find(QString::fromUtf16(d.Short));
        ASSERT_TRUE(found) << QString::fromUtf16(d.Short).toStdString();
        EXPECT_EQ(found->LongText(), QString::fromUtf16(d.Long));
    }
    // Find normalises its argument the way the constructor does, so " mu " and "Keu" match their
    // entries.
    EXPECT_EQ(table.Find(QStringLiteral(" mu "))->LongText(), QStringLiteral("MIO USD AG RUB AT"));
    EXPECT_EQ(table.Find(QStringLiteral("Keu"))->LongText(), QStringLiteral("000 EUR AG USD AT"));
    EXPECT_EQ(table.Find(QStringLiteral("XX")), nullptr);
    // GetItem throws out_of_range both at Count and below zero.
    EXPECT_THROW(table.GetItem(36), std::out_of_range);
    EXPECT_THROW(table.GetItem(-1), std::out_of_range);
}

TEST(AbbreviationsTest, AddKeepsOneEntryPerShortText)
{
    TAbbreviations table;
    // Clear drops the defaults a new table starts with.
    table.Clear();
    // Add returns the entry's sorted position. "a" goes in before "b" at 0. " B " normalises to
    // "B", so it replaces the existing entry, now at 1, and Count stays 2.
    EXPECT_EQ(table.Add(QStringLiteral("b"), QStringLiteral("first")), 0);
    EXPECT_EQ(table.Add(QStringLiteral("a"), QStringLiteral("alpha")), 0);
    EXPECT_EQ(table.Add(QStringLiteral(" B "), QStringLiteral("second")), 1);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.GetItem(1).LongText(), QStringLiteral("second"));

    // Replacing "A" with "C" re-sorts the table, and the returned index is where "C" ends up.
    EXPECT_EQ(table.Replace(0, std::make_unique<TAbbreviation>(QStringLiteral("c"), QStringLiteral("gamma"))), 1);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Find(QStringLiteral("a")), nullptr);
    table.Delete(0);
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(table.GetItem(0).ShortText(), QStringLiteral("C"));

    TAbbreviations copy;
    // Assign(nullptr) leaves an empty table, not the defaults.
    copy.Assign(&table);
    EXPECT_EQ(copy, table);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 0);
}

TEST(AbbreviationsTest, LoadsEntriesInDocumentOrderLaterOnesReplacing)
{
    TXmlElement node(QStringLiteral("Abbreviations"));
    // A null id or text leaves that child out, so entries without ID or Text can be built.
    const auto add = [&](const QString& id, const QString& text) {
        TXmlElement& entry = node.AddChild(QStringLiteral("Abbreviation"));
        if (!id.isNull())
            entry.AddTextChild(QStringLiteral("ID"), id);
        if (!text.isNull())
            entry.AddTextChild(QStringLiteral("Text"), text);
    };
    add(QStringLiteral("xy"), QStringLiteral("old"));
    // An element of another name is skipped even though it has an ID.
    node.AddChild(QStringLiteral("Something")).AddTextChild(QStringLiteral("ID"), QStringLiteral("zz"));
    // "XY" normalises like "xy", so this later entry replaces the earlier one.
    add(QStringLiteral("XY"), QStringLiteral("new"));
    add(QString(), QStringLiteral("no id"));
    add(QStringLiteral("q"), QString());

    TAbbreviations table;
    table.Load(&node);
    // The three entries are XY, the one with an empty short text, and Q.
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Find(QStringLiteral("xy"))->LongText(), QStringLiteral("new"));
    EXPECT_EQ(table.Find(QString())->LongText(), QStringLiteral("no id"));
    EXPECT_EQ(table.Find(QStringLiteral("q"))->LongText(), QString());
    EXPECT_EQ(table.Find(QStringLiteral("zz")), nullptr);
}

TEST(AbbreviationsTest, AnElementWithoutChildrenOrNoneAtAllGivesTheDefaults)
{
    TAbbreviations table;
    table.Clear();
    // Both a null element and an element with no children load the defaults.
    table.Load(nullptr);
    EXPECT_EQ(table.Count(), 36);

    table.Clear();
    TXmlElement empty(QStringLiteral("Abbreviations"));
    table.Load(&empty);
    EXPECT_EQ(table, TAbbreviations());
}

TEST(AbbreviationsTest, SavedTableLoadsBackTheSame)
{
    TAbbreviations table;
    // The CR LF, angle brackets, ampersand and quotes must survive being written as XML and parsed
    // back.
    table.Add(QStringLiteral("zz"), QStringLiteral("line one\r\nline <two> & \"three\""));
    // Delete(0) removes whatever entry sorts first, so the saved table differs from the defaults.
    table.Delete(0);

    TXmlElement saved(QStringLiteral("Abbreviations"));
    table.Save(saved);
    ASSERT_EQ(saved.Children().size(), size_t(table.Count()));
    EXPECT_EQ(saved.Children().front()->Name(), QStringLiteral("Abbreviation"));
    EXPECT_EQ(saved.Children().front()->Child(QStringLiteral("ID"))->Text(), table.GetItem(0).ShortText());

    const auto document = ParseXmlDocument(WriteXmlDocument(saved), nullptr);
    ASSERT_TRUE(document);
    TAbbreviations loaded;
    // Cleared first, so the equality rests only on what the document brought.
    loaded.Clear();
    loaded.Load(document.get());
    EXPECT_EQ(loaded, table);
}

// A table the dealer emptied stays empty: the plain empty element would bring the defaults back.
TEST(AbbreviationsTest, AnEmptiedTableStaysEmpty)
{
    TAbbreviations table;
    table.Clear();
    TXmlElement saved(QStringLiteral("Abbreviations"));
    table.Save(saved);

    TAbbreviations loaded;
    // The defaults were not cleared here, so a count of 0 shows Load replaced them.
    loaded.Load(&saved);
    EXPECT_EQ(loaded.Count(), 0);
}

} // namespace
