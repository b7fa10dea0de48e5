/*
 * Checks the in-memory store of sections and keys that language sources are parsed into. Text is
 * split into lines, each source is merged into one set of sections, and lookups ignore letter
 * case. The parameterised cases feed one or more sources through SetStrings in order and read one
 * key, so each case pins one parsing or merging rule. The plain tests cover sorting, replacement,
 * deletion and line splitting.
 */
#include "i18n/mem_ini_storage.h"

#include <gtest/gtest.h>

namespace {

// Splits the literal with SplitTextLines, so \r\n, \n and \r endings in the case texts all give
// separate lines.
QStringList Lines(const char* text)
{
    return SplitTextLines(QString::fromUtf8(text));
}

// One lookup scenario: every string in Sources is fed to SetStrings in the order given, and then
// Section and Key are read.
struct TMergeCase {
    const char* Name;
    std::vector<const char*> Sources;
    const char* Section;
    const char* Key;
    const char* Expected; // nullptr: not there
};

// Lets gtest print a failing case by its name instead of dumping the bytes of the struct.
void PrintTo(const TMergeCase& c, std::ostream* os)
{
    *os << c.Name;
}

class MergeSections : public ::testing::TestWithParam<TMergeCase> {};

TEST_P(MergeSections, ReadsWhatTheRulesLeave)
{
    const TMergeCase& c = GetParam();
    TDalorTranslateSections sections;
    for (const char* source : c.Sources)
        sections.SetStrings(Lines(source));
    // A sentinel default tells a missing key apart from one whose value is empty, which the
    // EmptyValue case needs.
    const QString missing = QStringLiteral("<missing>");
    const QString value = sections.ReadString(QString::fromUtf8(c.Section), QString::fromUtf8(c.Key), missing);
    EXPECT_EQ(value, c.Expected ? QString::fromUtf8(c.Expected) : missing);
}

// The last argument names each generated test after Name, so names must stay unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MergeSections, ::testing::Values(
    TMergeCase{"RepeatedSectionMerges", {"[TMainForm]\nA=1\n[Other]\nX=0\n[TMainForm]\nB=2"}, "TMainForm", "A", "1"},
    TMergeCase{"RepeatedSectionKeepsLaterKeys", {"[TMainForm]\nA=1\n[Other]\nX=0\n[TMainForm]\nB=2"}, "TMainForm", "B", "2"},
    TMergeCase{"RepeatedKeyLaterWins", {"[TMainForm]\nA=1\n[tmainform]\na=2"}, "TMainForm", "A", "2"},
    TMergeCase{"LaterSourceContinuesSection", {"[S]\nA=1", "[s]\nB=2"}, "S", "A", "1"},
    TMergeCase{"LaterSourceReplacesKey", {"[S]\nA=1", "[S]\nA=2"}, "S", "a", "2"},
    TMergeCase{"NamesIgnoreLetterCase", {"[Consts]\nDoLogout=Logout?"}, "CONSTS", "dologout", "Logout?"},
    TMergeCase{"KeyAndValueTrimmed", {"  [S]  \n  Key   =   some value  "}, "S", "Key", "some value"},
    TMergeCase{"FirstEqualsSplits", {"[S]\nA=b=c"}, "S", "A", "b=c"},
    TMergeCase{"EmptyValue", {"[S]\nA="}, "S", "A", ""},
    TMergeCase{"CrLfLines", {"[S]\r\nA=1\r\nB=2\r\n"}, "S", "B", "2"},
    TMergeCase{"SemicolonComment", {"[S]\n;A=1"}, "S", ";A", nullptr},
    TMergeCase{"SlashLineWithoutEqualsIgnored", {"[S]\n// note\nA=1"}, "S", "A", "1"},
    TMergeCase{"SlashLineWithEqualsIsAKey", {"[S]\n//A=1"}, "S", "//A", "1"},
    TMergeCase{"LineBeforeFirstSectionIgnored", {"A=1\n[S]\nB=2"}, "S", "A", nullptr},
    TMergeCase{"EachSourceStartsOutsideSections", {"[S]\nA=1", "B=2"}, "S", "B", nullptr},
    TMergeCase{"UnclosedBracketIsNoSection", {"[S]\n[T\nA=1"}, "S", "A", "1"},
    TMergeCase{"BracketLineWithEqualsIsAKey", {"[S]\n[T=1"}, "S", "[T", "1"},
    TMergeCase{"EmptySectionName", {"[]\nA=1"}, "", "A", "1"},
    TMergeCase{"MissingSection", {"[S]\nA=1"}, "T", "A", nullptr}),
    [](const ::testing::TestParamInfo<TMergeCase>& info) { return std::string(info.param.Name); });

// Expects sections and keys to be ordered ignoring case. Section A sorts before b although it was
// added later. Alpha, beta and zeta follow in that order, and index 1 still carries beta's value
// 3.
TEST(TranslateSections, KeysAndSectionsAreSortedIgnoringCase)
{
    TDalorTranslateSections sections;
    sections.SetStrings(Lines("[b]\nzeta=1\nAlpha=2\nbeta=3\n[A]\nx=1"));
    ASSERT_EQ(sections.Count(), 2);
    EXPECT_EQ(sections.Section(0)->Name(), QStringLiteral("A"));
    TDalorTranslateSection* section = nullptr;
    ASSERT_TRUE(sections.FindSection(QStringLiteral("B"), section));
    ASSERT_EQ(section->Count(), 3);
    EXPECT_EQ(section->GetName(0), QStringLiteral("Alpha"));
    EXPECT_EQ(section->GetName(1), QStringLiteral("beta"));
    EXPECT_EQ(section->GetName(2), QStringLiteral("zeta"));
    EXPECT_EQ(section->GetValue(1), QStringLiteral("3"));
}

// ReplaceString on a missing section creates it and returns an empty string. The second call is
// spelled in different case, reaches the same key and returns the old 1.
TEST(TranslateSections, ReplaceStringCreatesAndReturnsThePreviousValue)
{
    TDalorTranslateSections sections;
    EXPECT_EQ(sections.ReplaceString(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("1")), QString());
    EXPECT_EQ(sections.ReplaceString(QStringLiteral("new"), QStringLiteral("k"), QStringLiteral("2")), QStringLiteral("1"));
    EXPECT_EQ(sections.ReadString(QStringLiteral("NEW"), QStringLiteral("K"), {}), QStringLiteral("2"));
    sections.Delete(QStringLiteral("nEw"));
    EXPECT_FALSE(sections.Contains(QStringLiteral("New")));
}

// Expects a trailing line end to add no empty last line, an empty line between two ends to be
// kept, and a null string to give no lines.
TEST(SplitTextLines, EndsLinesLikeAStringList)
{
    EXPECT_EQ(SplitTextLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines(QStringLiteral("a\r\n")), QStringList{"a"});
    EXPECT_EQ(SplitTextLines(QStringLiteral("a\n\nb")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SplitTextLines(QString()), QStringList());
}

} // namespace
