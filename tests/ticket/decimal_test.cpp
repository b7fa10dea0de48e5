/*
 * Checks TDecimal, a decimal type with 34 significant digits: text parsed into a stored form and
 * printed back, half-to-even rounding by Quantize, exact arithmetic, division by zero, comparison,
 * and conversion from double and int and back to double. The parameterised suites push each text
 * case through Parse and then ToString, so one table states both what is accepted and how it
 * prints. The helper D parses the operands of the other tests and records a failure when one is
 * refused.
 */
#include "print_qstring.h"

#include "ticket/decimal.h"

#include <gtest/gtest.h>

namespace {

// A refused text fails the current test but still returns the default TDecimal, which prints "0",
// so the calling expression runs on.
TDecimal D(const char* text)
{
    const std::optional<TDecimal> value = TDecimal::Parse(QString::fromLatin1(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(TDecimal());
}

struct TTextCase {
    const char* Input;
    const char* Expected; // nullptr: refused
};

class DecimalParse : public ::testing::TestWithParam<TTextCase> {};

TEST_P(DecimalParse, ReadsTheStoredFormAndPrintsItBack)
{
    const TTextCase& c = GetParam();
    const std::optional<TDecimal> value = TDecimal::Parse(QString::fromLatin1(c.Input));
    // A null Expected marks a refused case: Parse must give an empty optional, and nothing is
    // printed.
    if (!c.Expected) {
        EXPECT_FALSE(value) << c.Input;
        return;
    }
    ASSERT_TRUE(value) << c.Input;
    EXPECT_EQ(value->ToString(), QString::fromLatin1(c.Expected)) << c.Input;
}

// Trailing zeros are kept ("1.50"), "5." prints as "5", and "-0.00" loses its sign. The last input
// has 35 digits and is rounded to 34: the dropped 5 is a tie, the kept 4 is even, so the result is
// ...1234 with the exponent raised by one, printed as ...12340.
INSTANTIATE_TEST_SUITE_P(Accepted, DecimalParse, ::testing::Values(
    TTextCase{"0", "0"},
    TTextCase{"1.50", "1.50"},          // the quantum stays
    TTextCase{"-1234567.891", "-1234567.891"},
    TTextCase{"1,5", "1.5"},            // readers take "," as decimal point
    TTextCase{" 2.5 ", "2.5"},
    TTextCase{"+3", "3"},
    TTextCase{".5", "0.5"},
    TTextCase{"5.", "5"},
    TTextCase{"-0.00", "0.00"},         // no sign on zero
    TTextCase{"0.000001", "0.000001"},
    TTextCase{"12345678901234567890123456789012345", "12345678901234567890123456789012340"})); // 34 digits

// Each of these is refused whole: an empty or sign-only text, a second point, grouping separators,
// an exponent, an inner space, a doubled sign, letters, inf and NaN.
INSTANTIATE_TEST_SUITE_P(Refused, DecimalParse, ::testing::Values(
    TTextCase{"", nullptr},
    TTextCase{"-", nullptr},
    TTextCase{".", nullptr},
    TTextCase{"1.2.3", nullptr},
    TTextCase{"1,000.5", nullptr},
    TTextCase{"1e5", nullptr},
    TTextCase{"1 000", nullptr},
    TTextCase{"abc", nullptr},
    TTextCase{"--1", nullptr},
    TTextCase{"inf", nullptr},
    TTextCase{"NaN", nullptr}));

TEST(Decimal, ANumberTooLargeForDecimal128IsRefused)
{
    // A 1 followed by 7000 zeros is past decimal128's largest exponent, so it is refused. A 1 that
    // far below the point only underflows, so it is accepted as zero.
    EXPECT_FALSE(TDecimal::Parse(QString(QStringLiteral("1") + QString(7000, u'0'))));
    const std::optional<TDecimal> tiny = TDecimal::Parse(QString(QStringLiteral("0.") + QString(7000, u'0') + u'1'));
    ASSERT_TRUE(tiny); // underflows to zero
    EXPECT_TRUE(tiny->IsZero());
}

struct TQuantizeCase {
    const char* Input;
    int Decimals;
    const char* Expected;
};

class DecimalQuantize : public ::testing::TestWithParam<TQuantizeCase> {};

// Ties go to the even digit: 2.345 becomes 2.34 and 2.355 becomes 2.36, while 2.3451 is above the
// tie and becomes 2.35. 99.995 carries through to 100.00.
TEST_P(DecimalQuantize, RoundsHalfToEven)
{
    const TQuantizeCase& c = GetParam();
    EXPECT_EQ(D(c.Input).Quantize(c.Decimals).ToString(), QString::fromLatin1(c.Expected)) << c.Input;
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalQuantize, ::testing::Values(
    TQuantizeCase{"2.345", 2, "2.34"},
    TQuantizeCase{"2.355", 2, "2.36"},
    TQuantizeCase{"2.3451", 2, "2.35"},
    TQuantizeCase{"-2.345", 2, "-2.34"},
    TQuantizeCase{"-2.3451", 2, "-2.35"},
    TQuantizeCase{"0.005", 2, "0.00"},
    TQuantizeCase{"0.015", 2, "0.02"},
    TQuantizeCase{"2.5", 0, "2"},
    TQuantizeCase{"3.5", 0, "4"},
    TQuantizeCase{"1.5", 2, "1.50"},
    TQuantizeCase{"99.995", 2, "100.00"}));

// Two decimals on a 34-digit integer would need 36 digits, so Quantize leaves the value unchanged
// and does not fail.
TEST(Decimal, QuantizeThatNeedsMoreThan34DigitsKeepsTheValue)
{
    const TDecimal big = D("1234567890123456789012345678901234");
    EXPECT_EQ(big.Quantize(2), big);
    EXPECT_EQ(big.Quantize(2).ToString(), QStringLiteral("1234567890123456789012345678901234"));
}

TEST(Decimal, ArithmeticIsExact)
{
    // 0.1 + 0.2 is exactly 0.3 here, unlike with double. In a product the decimals add up: 0 + 4
    // gives the four places in 92123400.0000.
    EXPECT_EQ((D("0.1") + D("0.2")).ToString(), QStringLiteral("0.3"));
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    EXPECT_EQ((D("1000000") * D("92.1234")).ToString(), QStringLiteral("92123400.0000"));
    EXPECT_EQ((D("100.00") - D("0.01")).ToString(), QStringLiteral("99.99"));
    EXPECT_EQ((-D("5.5")).ToString(), QStringLiteral("-5.5"));
    EXPECT_EQ(D("-5.5").Abs().ToString(), QStringLiteral("5.5"));
    // A third: correctly rounded to 34 digits; rounded to cents it is exact again.
    const TDecimal third = D("1") / D("3");
    EXPECT_EQ(third.ToString(), QStringLiteral("0.3333333333333333333333333333333333"));
    EXPECT_EQ((D("100") / D("3")).Quantize(2).ToString(), QStringLiteral("33.33"));
}

TEST(Decimal, DivisionByZeroIsNotFiniteAndPrintsEmpty)
{
    // A non-finite result prints as an empty string, and Quantize keeps it non-finite instead of
    // turning it into a number.
    const TDecimal q = D("1") / D("0");
    EXPECT_FALSE(q.IsFinite());
    EXPECT_EQ(q.ToString(), QString());
    EXPECT_EQ(q.Quantize(2).ToString(), QString());
    EXPECT_FALSE((D("0") / D("0")).IsFinite());
}

TEST(Decimal, ComparesByValue)
{
    EXPECT_EQ(D("1.5"), D("1.50"));
    EXPECT_LT(D("-1"), D("0.001"));
    EXPECT_GT(D("10"), D("9.999"));
    // 0/0 is not equal to itself and is unordered against any value, so the comparison is a
    // partial_ordering.
    const TDecimal nan = D("0") / D("0");
    EXPECT_FALSE(nan == nan);
    EXPECT_EQ(nan <=> D("1"), std::partial_ordering::unordered);
}

TEST(Decimal, ConvertsFromAndToDouble)
{
    // FromDouble gives the short decimal form of the double ("0.1", not its binary expansion), and
    // 1e20 prints as plain digits with no exponent.
    EXPECT_EQ(TDecimal::FromDouble(0.1).ToString(), QStringLiteral("0.1"));
    EXPECT_EQ(TDecimal::FromDouble(-2.5).ToString(), QStringLiteral("-2.5"));
    EXPECT_EQ(TDecimal::FromDouble(1e20).ToString(), QStringLiteral("100000000000000000000"));
    EXPECT_FALSE(TDecimal::FromDouble(std::numeric_limits<double>::infinity()).IsFinite());
    EXPECT_FALSE(TDecimal::FromDouble(std::numeric_limits<double>::quiet_NaN()).IsFinite());
    EXPECT_DOUBLE_EQ(D("92.5").ToDouble(), 92.5);
    EXPECT_EQ(TDecimal::FromInt(-42).ToString(), QStringLiteral("-42"));
    EXPECT_EQ(TDecimal().ToString(), QStringLiteral("0"));
}

} // namespace
