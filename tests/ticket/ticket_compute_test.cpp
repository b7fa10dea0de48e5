// The computed fields as plain functions: rounding half to even, the 15-digit factor, dates.
#include "print_qstring.h"

#include "ticket/ticket_compute.h"

#include <gtest/gtest.h>

namespace {

// Parses the text and dereferences the result without a check, so every literal passed in must be
// a valid number.
TDecimal D(const char* text)
{
    return *TDecimal::Parse(QString::fromLatin1(text));
}

TEST(TicketCompute, AmountsAndPricesRoundHalfToEven)
{
    EXPECT_EQ(AmountOf(D("1000000"), D("92.5")).ToString(), QStringLiteral("92500000.00"));
    // Half to even: 2.345 goes down to 2.34 because the kept 4 is even, and 2.355 goes up to 2.36
    // because 5 is odd.
    EXPECT_EQ(AmountOf(D("1"), D("2.345")).ToString(), QStringLiteral("2.34"));
    EXPECT_EQ(AmountOf(D("1"), D("2.355")).ToString(), QStringLiteral("2.36"));
    // Prices carry six decimals: 2,345,678.90 / 1000 = 2345.6789, padded to 2345.678900. A zero or
    // negative divisor gives no value.
    EXPECT_EQ(PriceOf(D("2345678.90"), D("1000"))->ToString(), QStringLiteral("2345.678900"));
    EXPECT_EQ(PriceOf(D("93000000"), D("1000000"))->ToString(), QStringLiteral("93.000000"));
    EXPECT_FALSE(PriceOf(D("1"), D("0")));
    EXPECT_FALSE(PriceOf(D("1"), D("-5")));
}

TEST(TicketCompute, FactorThroughFifteenDigits)
{
    // 0.1 × 366 / 360 = 0.10166… kept to fifteen digits. Times 100,000,000 it gives 10,166,666.67.
    EXPECT_EQ(DecimalFromFactor(0.1 * 366.0 / 360.0)->ToString().left(17), QStringLiteral("0.101666666666667"));
    EXPECT_EQ(InterestOf(D("100000000"), *DecimalFromFactor(0.1 * 366.0 / 360.0)).ToString(),
              QStringLiteral("10166666.67"));
    // Small factors come in exponent form and still read exactly.
    EXPECT_EQ(*DecimalFromFactor(1.5e-7), D("0.00000015"));
    EXPECT_FALSE(DecimalFromFactor(std::numeric_limits<double>::infinity()));
}

TEST(TicketCompute, InterestAndReturnAmountOfTheWorkedExamples)
{
    // Over a full leap year on ACTUAL the factor is 10% × 366/366, so 100,000,000 earns
    // 10,000,000.00. On the 365 base, 10,000,000 × (1 + 12% × 30/365) = 10,098,630.14.
    const auto actual = InterestFactor(10, QStringLiteral("ACTUAL"), QDate(2023, 12, 31), QDate(2024, 12, 31));
    ASSERT_TRUE(actual);
    EXPECT_EQ(InterestOf(D("100000000"), *actual).ToString(), QStringLiteral("10000000.00"));
    const auto repo = InterestFactor(12, QStringLiteral("365"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(ReturnAmountOf(D("10000000.00"), *repo).ToString(), QStringLiteral("10098630.14"));
    // An end date before the start, or an unknown base, gives no factor.
    EXPECT_FALSE(InterestFactor(10, QStringLiteral("ACTUAL"), QDate(2024, 2, 1), QDate(2024, 1, 1)));
    EXPECT_FALSE(InterestFactor(10, QStringLiteral("many"), QDate(2024, 1, 1), QDate(2024, 2, 1)));
}

TEST(TicketCompute, DatesStayInTheYearsTheEditorsShow)
{
    EXPECT_EQ(*DateAfter(QDate(2024, 3, 1), 30), QDate(2024, 3, 31));
    // Fractions of a day are cut, not rounded: 30.7 lands on the same day as 30. A result past
    // year 9999, or a huge term, gives no date.
    EXPECT_EQ(*DateAfter(QDate(2024, 3, 1), 30.7), QDate(2024, 3, 31));
    EXPECT_FALSE(DateAfter(QDate(9999, 12, 1), 31));
    EXPECT_FALSE(DateAfter(QDate(2024, 1, 1), 1e12));
}

} // namespace
