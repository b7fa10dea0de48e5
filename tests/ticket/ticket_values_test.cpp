/*
 * Tests the ticket value helpers: number display by decimals or by pattern, turning locale-typed
 * input into the stored form, date reading and writing, yes flags, slash pairs, day-count bases
 * and year fractions. Table-driven suites feed case structs to TEST_P bodies, and each
 * locale-sensitive check runs inside a TLocaleScope built from English() or Russian(). A number
 * case is therefore checked twice, once per locale, against its two expected strings.
 */
#include "locale_scope.h"
#include "print_qstring.h"

#include "ticket/ticket_values.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// ---- numbers

struct TNumberCase {
    const char* Value;
    int Decimals;           // -1: by Pattern
    const char* Pattern;
    const char* English;
    const char* Russian;
};

// Names a failing case in gtest output by running Value, Pattern (nothing when null) and Decimals
// together, e.g. "2.345 2" or "5.25 ,0.00##%-1".
void PrintTo(const TNumberCase& c, std::ostream* os)
{
    *os << c.Value << " " << (c.Pattern ? c.Pattern : "") << c.Decimals;
}

class NumberDisplay : public ::testing::TestWithParam<TNumberCase> {
protected:
    QString Format() const
    {
        const TNumberCase& c = GetParam();
        // A non-null Pattern alone picks pattern formatting, so Decimals is not read then. The
        // Decimals cases expect half-to-even rounding of the written digits ("2.345" gives 2.34,
        // "2.355" gives 2.36, "1234.5" gives 1,234). They expect no minus on a zero result,
        // trailing zeros dropped at 6 decimals ("92.5000" gives 92.5), and an empty string for
        // blank, non-numeric or grouped input.
        return c.Pattern ? FormatTicketNumberPattern(S(c.Value), S(c.Pattern)) : FormatTicketNumber(S(c.Value), c.Decimals);
    }
};

TEST_P(NumberDisplay, English)
{
    TLocaleScope locale(TLocaleScope::English());
    EXPECT_EQ(Format(), S(GetParam().English));
}

TEST_P(NumberDisplay, Russian)
{
    TLocaleScope locale(TLocaleScope::Russian());
    EXPECT_EQ(Format(), S(GetParam().Russian));
}

// Russian groups with a no-break space (U+00A0).
INSTANTIATE_TEST_SUITE_P(Decimals, NumberDisplay, ::testing::Values(
    TNumberCase{"1000000", 2, nullptr, "1,000,000.00", "1\u00A0000\u00A0000,00"},
    TNumberCase{"-1234567.891", 2, nullptr, "-1,234,567.89", "-1\u00A0234\u00A0567,89"},
    TNumberCase{"2.345", 2, nullptr, "2.34", "2,34"},
    TNumberCase{"2.355", 2, nullptr, "2.36", "2,36"},
    TNumberCase{"2.3451", 2, nullptr, "2.35", "2,35"},
    TNumberCase{"1,5", 2, nullptr, "1.50", "1,50"},
    TNumberCase{"-0.001", 2, nullptr, "0.00", "0,00"},
    TNumberCase{"999.995", 2, nullptr, "1,000.00", "1\u00A0000,00"},
    TNumberCase{"1234.5", 0, nullptr, "1,234", "1\u00A0234"},
    TNumberCase{"1235.5", 0, nullptr, "1,236", "1\u00A0236"},
    TNumberCase{"1500", 0, nullptr, "1,500", "1\u00A0500"},
    TNumberCase{"92.5000", 6, nullptr, "92.5", "92,5"},
    TNumberCase{"0.0012345", 6, nullptr, "0.001234", "0,001234"},
    TNumberCase{"0.00123451", 6, nullptr, "0.001235", "0,001235"},
    TNumberCase{"100", 6, nullptr, "100", "100"},
    TNumberCase{"", 2, nullptr, "", ""},
    TNumberCase{"abc", 2, nullptr, "", ""},
    TNumberCase{"1,000.00", 2, nullptr, "", ""}));

// In ",0.00##%" the comma turns on grouping, "0.00" forces two decimals, "##" allows two more, and
// "%" is a literal suffix with no scaling: "5.123456" rounds to 5.1235%, "5" pads to 5.00%.
INSTANTIATE_TEST_SUITE_P(Patterns, NumberDisplay, ::testing::Values(
    TNumberCase{"5.25", -1, ",0.00##%", "5.25%", "5,25%"},
    TNumberCase{"5", -1, ",0.00##%", "5.00%", "5,00%"},
    TNumberCase{"5.123456", -1, ",0.00##%", "5.1235%", "5,1235%"},
    TNumberCase{"1234.5", -1, ",0.00%", "1,234.50%", "1\u00A0234,50%"},
    TNumberCase{"12.5", -1, ",0.00####", "12.50", "12,50"},
    TNumberCase{"0.12345678", -1, ",0.00####", "0.123457", "0,123457"},
    TNumberCase{"x", -1, ",0.00%", "", ""}));

// StripThousandSeparators keeps the locale's decimal mark. LocalizeDecimalPoint turns both '.' and
// ',' into the locale's mark. CanonicalNumber always yields a '.' decimal with no grouping,
// whatever the locale.
TEST(NumberInput, LocaleCharactersBecomeTheStoredForm)
{
    {
        TLocaleScope locale(TLocaleScope::English());
        EXPECT_EQ(StripThousandSeparators(S("1,234,567.5")), S("1234567.5"));
        EXPECT_EQ(LocalizeDecimalPoint(S("1.5/2,5")), S("1.5/2.5"));
        EXPECT_EQ(CanonicalNumber(S("1,234.5")), S("1234.5"));
    }
    {
        TLocaleScope locale(TLocaleScope::Russian());
        EXPECT_EQ(StripThousandSeparators(S("1\u00A0234\u00A0567,5")), S("1234567,5"));
        EXPECT_EQ(LocalizeDecimalPoint(S("1.5/2,5")), S("1,5/2,5"));
        EXPECT_EQ(CanonicalNumber(S("1\u00A0234,5")), S("1234.5"));
    }
}

// Dealers group digits with whatever space their keyboard gives, in either locale.
TEST(NumberInput, EverySpaceSeparatesGroups)
{
    // Plain, no-break and narrow no-break spaces are all dropped in both locales, including
    // leading and trailing ones.
    for (const QLocale& loc : {TLocaleScope::English(), TLocaleScope::Russian()}) {
        TLocaleScope locale(loc);
        EXPECT_EQ(CanonicalNumber(S("1 234\u00A0567\u202F890")), S("1234567890"));
        EXPECT_EQ(StripThousandSeparators(S(" 15 000 ")), S("15000"));
    }
}

// ---- dates

struct TDateCase {
    const char* Text;
    QDate Expected;
};

class TicketDate : public ::testing::TestWithParam<TDateCase> {};

// Accepted forms are year-month-day with '-' and day.month.year with '.', with one- or two-digit
// fields and surrounding blanks trimmed. A default QDate means rejection: impossible days,
// two-digit or zero years, other separators, extra text or fields, and dots in year-first order.
TEST_P(TicketDate, ParsesBothForms)
{
    EXPECT_EQ(ParseTicketDate(S(GetParam().Text)), GetParam().Expected) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(Cases, TicketDate, ::testing::Values(
    TDateCase{"2024-03-15", QDate(2024, 3, 15)},
    TDateCase{"15.03.2024", QDate(2024, 3, 15)},
    TDateCase{"2024-3-5", QDate(2024, 3, 5)},
    TDateCase{"5.3.2024", QDate(2024, 3, 5)},
    TDateCase{" 2024-02-29 ", QDate(2024, 2, 29)},
    TDateCase{"", QDate()},
    TDateCase{"2023-02-29", QDate()},
    TDateCase{"2024-13-01", QDate()},
    TDateCase{"15/03/2024", QDate()},
    TDateCase{"24-03-15", QDate()},
    TDateCase{"2024-03-15x", QDate()},
    TDateCase{"2024-03", QDate()},
    TDateCase{"2024-03-15-01", QDate()},
    TDateCase{"0000-01-01", QDate()},
    TDateCase{"2024.03.15", QDate()}));

TEST(TicketDate, WritesYearMonthDay)
{
    // Month and day are zero-padded; an invalid date gives a null string.
    EXPECT_EQ(TicketDateToText(QDate(2024, 3, 5)), S("2024-03-05"));
    EXPECT_EQ(TicketDateToText(QDate()), QString());
}

// ---- flags, pairs, bases

TEST(TicketFlags, YesUnlessEmptyOrANo)
{
    // Only blank text or, after trimming and in any case, "N", "0" or "false" count as no, so "no"
    // itself reads as yes.
    const struct {
        const char* Text;
        bool Yes;
    } cases[] = {{" n ", false}, {"Y", true}, {"", false}, {"   ", false}, {"N", false}, {"0", false},
                 {"false", false}, {"FALSE ", false}, {"yes", true}, {"1", true}, {"no", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsYesValue(S(c.Text)), c.Yes) << '"' << c.Text << '"';
}

TEST(TicketPairs, JoinAndSplit)
{
    // Both sides are trimmed before the '/' join, and two blank sides give a null string rather
    // than "/".
    EXPECT_EQ(JoinPair(S(" a "), S(" b ")), S("a/b"));
    EXPECT_EQ(JoinPair(S(""), S("b")), S("/b"));
    EXPECT_EQ(JoinPair(S("a"), S(" ")), S("a/"));
    EXPECT_EQ(JoinPair(S(" "), S("")), QString());

    const struct {
        const char* Text;
        const char* First;
        const char* Second;
    } cases[] = {{"USD/RUB", "USD", "RUB"}, {" 1.5 / 2 ", "1.5", "2"}, {"/b", "", "b"}, {"a/", "a", ""},
                 {"abc", "", ""}, {"a/b/c", "", ""}, {"", "", ""}};
    // SplitPair needs exactly one '/', trimming each side; no slash or two slashes give two empty
    // halves.
    for (const auto& c : cases) {
        const TPair pair = SplitPair(S(c.Text));
        EXPECT_EQ(pair.First, S(c.First)) << c.Text;
        EXPECT_EQ(pair.Second, S(c.Second)) << c.Text;
    }
}

TEST(DayCountBase, ParsesActualOrADayCount)
{
    const struct {
        const char* Text;
        bool Ok;
        int Divisor;
    } cases[] = {{"ACTUAL", true, 0}, {"actual", true, 0}, {"360", true, 360}, {"365", true, 365},
                 {"366", true, 366}, {"abc", false, 0}, {"", false, 0}, {"36.5", false, 0},
                 {"-360", false, 0}, {"99999999999", false, 0}};
    for (const auto& c : cases) {
        // Seeded with -7 so a parser that reports success without writing the divisor is caught.
        // "ACTUAL" in any case gives 0, plain positive integers give themselves, and signs,
        // fractions and overflowing digits fail.
        int divisor = -7;
        EXPECT_EQ(TryParseBase(S(c.Text), divisor), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(divisor, c.Divisor) << c.Text;
        }
    }
}

// ---- day-count fraction

TEST(YearFraction, CountsEachDayInItsOwnYearAcrossALeapYear)
{
    const QDate newYearsEve(2023, 12, 31);
    const QDate jan2(2024, 1, 2);
    // Base 0 divides each day by the length of its own year: 1 Jan 2024 and 2 Jan 2024 both fall
    // in a 366-day year.
    EXPECT_DOUBLE_EQ(YearFraction(newYearsEve, jan2, 0), 2.0 / 366);
    EXPECT_DOUBLE_EQ(YearFraction(newYearsEve, jan2, 360), 2.0 / 360);
    // The day after the start counts, the start itself does not: 31 Dec 2023 in 2023, 1 Jan in 2024.
    EXPECT_DOUBLE_EQ(YearFraction(QDate(2023, 12, 30), QDate(2024, 1, 1), 0), 1.0 / 365 + 1.0 / 366);
    // All of 2024 but its first day, then the first day of 2025.
    EXPECT_DOUBLE_EQ(YearFraction(QDate(2024, 1, 1), QDate(2025, 1, 1), 0), 365.0 / 366 + 1.0 / 365);
    // Days after 30 Jun 2023 through 31 Dec are 184, all 366 of 2024 follow, then 181 days of 2025
    // up to 30 Jun; with base 365 the same 731 days share one divisor.
    EXPECT_DOUBLE_EQ(YearFraction(QDate(2023, 6, 30), QDate(2025, 6, 30), 0),
                     184.0 / 365 + 366.0 / 366 + 181.0 / 365);
    EXPECT_DOUBLE_EQ(YearFraction(QDate(2023, 6, 30), QDate(2025, 6, 30), 365), 731.0 / 365);
}

TEST(YearFraction, NothingForEqualOrReversedOrInvalidDates)
{
    const QDate d(2024, 5, 1);
    // Zero, not a negative fraction, when end is not after start or a date is invalid.
    EXPECT_EQ(YearFraction(d, d, 0), 0.0);
    EXPECT_EQ(YearFraction(d, d.addDays(-10), 360), 0.0);
    EXPECT_EQ(YearFraction(QDate(), d, 0), 0.0);
}

} // namespace
