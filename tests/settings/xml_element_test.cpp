// The element tree of the settings file: texts survive writing and reading whatever they hold,
// and reading is bounded.
#include "settings/xml_element.h"
#include "ticket/print_qstring.h"

#include <gtest/gtest.h>

namespace {

// Whitespace-only text, each kind of line end, markup characters with "]]>", letters outside
// Latin-1, a character beyond the 16-bit range and a private-use character must all read back
// exactly as written.
TEST(XmlElementTest, TextsReadBackAsWritten)
{
    const QString texts[] = {
        QStringLiteral("plain"),
        QStringLiteral("  blanks around  "),
        QStringLiteral("   "),
        QStringLiteral("cr\rlf\ncrlf\r\n\ttab"),
        QStringLiteral("<tag> & \"quotes\" 'apostrophes' ]]>"),
        QStringLiteral("\u0420\u0423\u0411 \U0001F4B0 \uE000"),
    };
    TXmlElement root(QStringLiteral("Dealing"));
    for (const QString& text : texts)
        root.AddTextChild(QStringLiteral("Value"), text);
    const auto read = ParseXmlDocument(WriteXmlDocument(root), nullptr);
    ASSERT_TRUE(read);
    // One child per text, in order, so the index i below matches texts[i].
    ASSERT_EQ(read->Children().size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(read->Children()[i]->Text(), texts[i]);
}

// Characters XML 1.0 cannot carry are left out rather than making the whole file unreadable.
TEST(XmlElementTest, CharactersXmlCannotCarryAreLeftOut)
{
    TXmlElement root(QStringLiteral("Dealing"));
    // 0x01 and 0x1f are control characters, 0xD800 is a lone surrogate and 0xFFFE is a
    // non-character, all outside the XML 1.0 character range, so only "abc" remains.
    root.AddTextChild(QStringLiteral("Value"),
                      QStringLiteral("a\x01") + QChar(0xD800) + QStringLiteral("b\x1f") + QChar(0xFFFE) + QStringLiteral("c"));
    QString error;
    const auto read = ParseXmlDocument(WriteXmlDocument(root), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->Children().front()->Text(), QStringLiteral("abc"));
}

TEST(XmlElementTest, EmptyElementsHaveNoTextAndNoChildNodes)
{
    // C holds only whitespace, which counts as text but not as a child node. F holds only a
    // comment, which is not a child node either. D holds an element and G a text node.
    const auto read = ParseXmlDocument(
        "<Dealing><A/><B></B><C>\n    </C><D><E/></D><F><!-- note --></F><G>x</G></Dealing>", nullptr);
    ASSERT_TRUE(read);
    // Child returns nullptr for an absent name (see the last check), so at() must only be used on
    // names that are present.
    const auto at = [&](const char* name) { return read->Child(QString::fromLatin1(name)); };
    EXPECT_FALSE(at("A")->HasText());
    EXPECT_FALSE(at("B")->HasText());
    EXPECT_TRUE(at("C")->HasText());
    EXPECT_FALSE(at("C")->HasChildNodes());
    EXPECT_FALSE(at("D")->HasText());
    EXPECT_TRUE(at("D")->HasChildNodes());
    EXPECT_FALSE(at("F")->HasChildNodes());
    EXPECT_TRUE(at("G")->HasChildNodes());
    EXPECT_EQ(read->Child(QStringLiteral("Missing")), nullptr);
}

TEST(XmlElementTest, ReadingIsBounded)
{
    // nested(n) writes n opening tags and then n closing tags, so the depth is exactly n.
    const auto nested = [](int depth) -> QByteArray {
        return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    };
    // The depth limit is inclusive: kMaxXmlDepth levels parse, one more is refused and sets the
    // error text.
    EXPECT_TRUE(ParseXmlDocument(nested(kMaxXmlDepth), nullptr));
    QString error;
    EXPECT_FALSE(ParseXmlDocument(nested(kMaxXmlDepth + 1), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ParseXmlDocument(nested(100000), nullptr));

    // The content alone is kMaxXmlDocumentSize bytes, so the tags push the input past the size
    // limit.
    QByteArray large = "<a>" + QByteArray(kMaxXmlDocumentSize, 'x') + "</a>";
    EXPECT_FALSE(ParseXmlDocument(large, nullptr));

    // Entities may not grow the document without bound.
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY l \"llllllllll\">"
                              "<!ENTITY l2 \"&l;&l;&l;&l;&l;&l;&l;&l;&l;&l;\"><!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">"
                              "<!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\"><!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\">"
                              "<!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\">]><a>&l6;&l6;&l6;&l6;</a>";
    // l holds 10 characters and each level repeats the one below ten times, so l6 is 1,000,000
    // characters and four of them 4,000,000. Passing means the document is refused or its text
    // stays under a million.
    const auto expanded = ParseXmlDocument(laughs, nullptr);
    EXPECT_TRUE(!expanded || expanded->Text().size() < 1000000);
}

} // namespace
