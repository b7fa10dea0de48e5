// The dealer's amount keys as text rules: suffix letters of both layouts, exact multiplication
// of fractions, refusal of a result the field cannot hold.
#include "locale_scope.h"
#include "print_qstring.h"

#include "ticket/amount_keys.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct TSuffixCase {
    const char* Text; // in the English locale; the Russian run uses "," as decimal point
    const char* Key;
    const char* Result; // empty: refused
};

class AmountSuffix : public ::testing::TestWithParam<TSuffixCase> {};

QString ForLocale(const char* english, const QLocale& locale)
{
    QString text = S(english);
    return text.replace(u'.', locale.decimalPoint());
}

TEST_P(AmountSuffix, InBothLocales)
{
    const TSuffixCase& c = GetParam();
    for (const QLocale& loc : {TLocaleScope::English(), TLocaleScope::Russian()}) {
        TLocaleScope scope(loc);
        const QChar key = S(c.Key).at(0);
        const std::optional<QString> result = ApplyAmountSuffix(ForLocale(c.Text, loc), AmountSuffixZeros(key));
        if (*c.Result == 0)
            EXPECT_FALSE(result) << c.Text << " " << c.Key;
        else
            EXPECT_EQ(result.value_or(S("<refused>")), ForLocale(c.Result, loc)) << loc.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AmountSuffix,
    ::testing::Values(
        TSuffixCase{"15", "M", "15000000"}, TSuffixCase{"15", "m", "15000000"}, TSuffixCase{"15", "Ь", "15000000"},
        TSuffixCase{"15", "ь", "15000000"}, TSuffixCase{"2", "K", "2000"}, TSuffixCase{"2", "t", "2000"},
        TSuffixCase{"2", "Л", "2000"}, TSuffixCase{"2", "е", "2000"}, TSuffixCase{"3", "h", "300"},
        TSuffixCase{"3", "р", "300"}, TSuffixCase{"", "K", "000"},
        // A fraction is multiplied: the dealer means 1,500, not 1000.5.
        TSuffixCase{"1.5", "K", "1500"}, TSuffixCase{"2.25", "M", "2250000"}, TSuffixCase{"1.2345", "K", "1234.5"},
        TSuffixCase{"-0.5", "K", "-500"}, TSuffixCase{"1.", "K", "1000."},
        // Longer than the field's 24 characters: refused whole, never cut.
        TSuffixCase{"1234567890123456789", "M", ""}, TSuffixCase{"123456789012345678", "M", "123456789012345678000000"},
        TSuffixCase{"1234567890123456789012", "K", ""}));

TEST(AmountKeys, SuffixAndDecimalKeysOfBothLayouts)
{
    for (QChar c : S("xX1-=йqQ"))
        EXPECT_EQ(AmountSuffixZeros(c), 0) << QString(c).toStdString();
    for (QChar c : S(".,/бю"))
        EXPECT_TRUE(IsDecimalKey(c));
    for (QChar c : S("Б;x1-"))
        EXPECT_FALSE(IsDecimalKey(c));
}

TEST(AmountKeys, GroupedTextLosesItsSeparators)
{
    TLocaleScope scope(TLocaleScope::Russian());
    EXPECT_EQ(ApplyAmountSuffix(S("1\u00A0500"), 3), S("1500000"));
    EXPECT_EQ(ApplyAmountSuffix(S("1 500,5"), 3), S("1500500"));
}

} // namespace
