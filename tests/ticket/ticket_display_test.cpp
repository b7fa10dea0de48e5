/*
 * Checks how a ticket item's stored value reads for display under the English and the Russian
 * default locale. Each TDisplayCase names a deal type, an item, the stored value and the text
 * expected in each locale. Show builds a fresh ticket of that type, stores the value and reads it
 * back through GetItemStr; the two tests wrap that call in a TLocaleScope. The cases are grouped
 * into numbers, deal-type rules, dates and texts, and a separate test covers how the side reads
 * per deal type.
 */
#include "locale_scope.h"
#include "print_qstring.h"

#include "ticket/ticket.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct TDisplayCase {
    TDealType Type;
    TTicketItem Item;
    const char* Value;
    const char* English; // en-US: "," groups, "." decimals, short date M/d/yy
    const char* Russian; // ru-RU: no-break space groups, "," decimals, short date dd.MM.yyyy
};

// Names a case in failure output by its item's JSON key, its deal type code and the stored value.
void PrintTo(const TDisplayCase& c, std::ostream* os)
{
    *os << ItemJsonKeys[c.Item].toString().toStdString() << " of " << DealTypeCodes[c.Type].toString().toStdString()
        << " = " << c.Value;
}

class ItemDisplay : public ::testing::TestWithParam<TDisplayCase> {
protected:
    QString Show() const
    {
        const TDisplayCase& c = GetParam();
        // Every call builds its own ticket, so no value carries over from one case to the next.
        TKoviChatTicket t(false);
        t.SetDealType(c.Type);
        t.SetItemValue(c.Item, S(c.Value));
        return t.GetItemStr(c.Item);
    }
};

TEST_P(ItemDisplay, English)
{
    TLocaleScope locale(TLocaleScope::English());
    EXPECT_EQ(Show(), S(GetParam().English));
}

TEST_P(ItemDisplay, Russian)
{
    TLocaleScope locale(TLocaleScope::Russian());
    EXPECT_EQ(Show(), S(GetParam().Russian));
}

// Amounts get two decimals, rounded half to even (−5.005 → −5.00). Swap differences and cross
// rates get six (0.0012345 → 0.001234), and quantities none. A value that does not parse, such as
// 12 000, shows empty, and each half of a two-part value is formatted alone.
INSTANTIATE_TEST_SUITE_P(Numbers, ItemDisplay, ::testing::Values(
    TDisplayCase{dtFX, tiSum1, "1000000", "1,000,000.00", "1\u00A0000\u00A0000,00"},
    TDisplayCase{dtFXSwap, tiSum2CC, "-5.005", "-5.00", "-5,00"},
    TDisplayCase{dtFX, tiSum1, "12 000", "", ""},
    TDisplayCase{dtFX, tiSwapDiff, "0.0012345", "0.001234", "0,001234"},
    TDisplayCase{dtSpot, tiPrice, "101.25", "101.25", "101,25"},
    TDisplayCase{dtSpot, tiQuantity, "1500", "1,500", "1\u00A0500"},
    TDisplayCase{dtRepo, tiTerm, "30", "30", "30"},
    TDisplayCase{dtRepo, tiAccrued, "1.5/2", "1.50/2.00", "1,50/2,00"},
    TDisplayCase{dtRepo, tiCrossRate, "1/92.1234567", "1/92.123457", "1/92,123457"},
    TDisplayCase{dtRepo, tiCrossRate, "/", "/", "/"}));

// Interbank and repo rates carry %, repo with four decimals (7.123456 → 7.1235%), while FX rates
// do not. Amounts keep at least two decimals and at most six. A two-part spot amount shows empty.
INSTANTIATE_TEST_SUITE_P(ByDealType, ItemDisplay, ::testing::Values(
    TDisplayCase{dtInerbankLend, tiRate, "5.25", "5.25%", "5,25%"},
    TDisplayCase{dtRepo, tiRate, "7.123456", "7.1235%", "7,1235%"},
    TDisplayCase{dtFX, tiRate, "5.25", "5.25", "5,25"},
    TDisplayCase{dtFXSwap, tiRate, "92.5/93.1234567", "92.5/93.123457", "92,5/93,123457"},
    TDisplayCase{dtRepo, tiAmount, "101.5", "101.50", "101,50"},
    TDisplayCase{dtRepo, tiAmount, "101.1234567", "101.123457", "101,123457"},
    TDisplayCase{dtSpot, tiAmount, "1234567.5", "1,234,567.50", "1\u00A0234\u00A0567,50"},
    TDisplayCase{dtSpot, tiAmount, "1/2", "", ""},
    TDisplayCase{dtRepo, tiWarran, "10/5.5", "10.00%/5.50%", "10,00%/5,50%"},
    TDisplayCase{dtRepo, tiRevalLevel, "/3", "/3.00%", "/3,00%"}));

// Dates stored as ISO or as dd.MM.yyyy both show in the locale's short format. An impossible date
// shows empty, and a bad second leg leaves its half empty.
INSTANTIATE_TEST_SUITE_P(Dates, ItemDisplay, ::testing::Values(
    TDisplayCase{dtInerbankLend, tiDate2, "2024-03-15", "3/15/24", "15.03.2024"},
    TDisplayCase{dtInerbankLend, tiDate3, "15.03.2024", "3/15/24", "15.03.2024"},
    TDisplayCase{dtSpot, tiDealDate, "2024-13-01", "", ""},
    // Two legs: joined with ";" where the date itself holds "/".
    TDisplayCase{dtFXSwap, tiDate1, "2024-03-15/2024-06-17", "3/15/24;6/17/24", "15.03.2024/17.06.2024"},
    TDisplayCase{dtRepo, tiDeliveryDate, "2024-03-15/bad", "3/15/24;", "15.03.2024/"},
    TDisplayCase{dtFX, tiDate1, "2024-03-15", "3/15/24", "15.03.2024"}));

// Да and Нет come out the same in both locales, and an empty flag reads as Нет. Free texts,
// lower-case pairs, the base and the deal type code are shown exactly as stored.
INSTANTIATE_TEST_SUITE_P(TextsAndFlags, ItemDisplay, ::testing::Values(
    TDisplayCase{dtRepo, tiReinvest, "Y", "Да", "Да"},
    TDisplayCase{dtRepo, tiRevaluate, "Y/N", "Да/Нет", "Да/Нет"},
    TDisplayCase{dtRepo, tiRevaluate, "/", "Нет/Нет", "Нет/Нет"},
    TDisplayCase{dtFX, tiOurDetails, "ПАО Банк, 1 000.5", "ПАО Банк, 1 000.5", "ПАО Банк, 1 000.5"},
    TDisplayCase{dtFX, tiCurrency, "usd/rub", "usd/rub", "usd/rub"},
    TDisplayCase{dtRepo, tiBase, "ACTUAL", "ACTUAL", "ACTUAL"},
    TDisplayCase{dtFX, tiDealType, "FX", "FX", "FX"}));

// The stored side reads by deal type: sbSell is BUY/SELL for a swap and LEND for an interbank
// loan, and an unknown side reads empty.
TEST(ItemDisplay, SideReadsByDealType)
{
    TKoviChatTicket t(false);
    t.SetDealType(dtFXSwap);
    t.SetSellBuy(sbSell);
    EXPECT_EQ(t.GetItemStr(tiSellBuy), S("BUY/SELL"));
    t.SetDealType(dtInerbankLend);
    EXPECT_EQ(t.GetItemStr(tiSellBuy), S("LEND"));
    t.SetSellBuy(sbUnknown);
    EXPECT_EQ(t.GetItemStr(tiSellBuy), QString());
}

} // namespace
