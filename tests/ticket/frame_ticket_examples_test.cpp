// The worked examples of every deal-type frame, typed through the keyboard into a ticket frame,
// in an English and in a Russian locale (decimal comma, no-break group separator).
#include "frame_fixture.h"
#include "print_qstring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Name becomes the test-name suffix, Locale is installed for the test, and Language selects the
// translator's language.
struct TLocaleCase {
    const char* Name;
    QLocale Locale;
    const char* Language;
};

std::vector<TLocaleCase> Locales()
{
    return {{"English", TLocaleScope::English(), "English"}, {"Russian", TLocaleScope::Russian(), "Russian"}};
}

// Keys in English form: "." is the decimal key (it becomes the locale's decimal point), "@date"
// the date in the locale's format. Expected texts likewise ("92,500,000.00" reads as the locale
// shows it).
struct TStep {
    const char* Field;
    const char* Keys;
};
struct TCheck {
    const char* Field;
    const char* Text;
};
// Steps are typed in order, each ending with Tab, and then every check is compared.
struct TExample {
    const char* Name;
    std::vector<TStep> Steps;
    std::vector<TCheck> Checks;
};

class FrameExamples : public ::testing::TestWithParam<TLocaleCase> {
protected:
    // The locale is installed before the language is chosen. TearDown ends the locale scope before
    // the next parameter.
    void SetUp() override
    {
        fLocale = std::make_unique<TLocaleScope>(GetParam().Locale);
        UseLanguage(QString::fromLatin1(GetParam().Language));
    }
    void TearDown() override { fLocale.reset(); }

    // Each example gets its own fixture, so no field values carry over between examples.
    // SCOPED_TRACE names the failing example.
    void Run(TDealType dealType, const std::vector<TExample>& examples)
    {
        for (const TExample& example : examples) {
            SCOPED_TRACE(example.Name);
            TFrameFixture fixture;
            fixture.ChooseDealType(dealType);
            for (const TStep& step : example.Steps)
                fixture.Type(step.Field, QString::fromUtf8(step.Keys));
            for (const TCheck& check : example.Checks)
                EXPECT_EQ(fixture.Text(check.Field), Expected(QString::fromUtf8(check.Text))) << check.Field;
        }
    }

private:
    std::unique_ptr<TLocaleScope> fLocale;
};

TEST_P(FrameExamples, Fx)
{
    // 1,000,000 × 92.5 gives 92,500,000.00. A typed counter amount of 93,000,000 divided by
    // 1,000,000 gives a price of 93. 15M × 2 gives 30,000,000. For gold, 2,345,678.90 / 1000 gives
    // 2,345.6789.
    Run(dtFX, {
        {"amount from value and price",
         {{"FxSumMaskEdit", "1000000"}, {"FxRateMaskEdit", "92.5"}},
         {{"FxCounterCurSumEdit", "92,500,000.00"}, {"FxSumMaskEdit", "1,000,000.00"}}},
        {"price from the amount",
         {{"FxSumMaskEdit", "1000000"}, {"FxRateMaskEdit", "92.5"}, {"FxCounterCurSumEdit", "93000000"}},
         {{"FxRateMaskEdit", "93"}, {"FxCounterCurSumEdit", "93,000,000.00"}}},
        {"15M", {{"FxSumMaskEdit", "15M"}, {"FxRateMaskEdit", "2"}}, {{"FxCounterCurSumEdit", "30,000,000.00"}}},
        {"1.5K is 1,500", {{"FxSumMaskEdit", "1.5K"}}, {{"FxSumMaskEdit", "1,500.00"}}},
        {"a value of 0 leaves the price",
         {{"FxRateMaskEdit", "92.5"}, {"FxSumMaskEdit", "0"}, {"FxCounterCurSumEdit", "5"}},
         {{"FxRateMaskEdit", "92.5"}}},
        {"gold against dollars",
         {{"FxCurPairsComboBox", "xau/usd"}, {"FxSumMaskEdit", "1000"}, {"FxCounterCurSumEdit", "2345678.90"}},
         {{"FxCurPairsComboBox", "XAU/USD"}, {"FxRateMaskEdit", "2,345.6789"}}},
    });
}

TEST_P(FrameExamples, FxSwap)
{
    // 92.75 − 92.5 gives 0.25. Whole numbers typed as a difference are read as points, so 2500
    // becomes 0.25 and 25 becomes 0.0025, which moves Rate2 to 92.5 + 0.0025 = 92.5025.
    Run(dtFXSwap, {
        {"difference of the prices",
         {{"Rate1MaskEdit", "92.5"}, {"Rate2MaskEdit", "92.75"}},
         {{"SwapDiffMaskEdit", "0.25"}}},
        {"2500 points read 0.25 on leaving",
         {{"Rate1MaskEdit", "92.5"}, {"Rate2MaskEdit", "92.75"}, {"SwapDiffMaskEdit", "2500"}},
         {{"SwapDiffMaskEdit", "0.25"}, {"Rate2MaskEdit", "92.75"}}},
        {"25 points move the second price",
         {{"Rate1MaskEdit", "92.5"}, {"SwapDiffMaskEdit", "25"}},
         {{"SwapDiffMaskEdit", "0.0025"}, {"Rate2MaskEdit", "92.5025"}}},
        {"0.25 is not scaled",
         {{"Rate1MaskEdit", "92.5"}, {"SwapDiffMaskEdit", "0.25"}},
         {{"SwapDiffMaskEdit", "0.25"}, {"Rate2MaskEdit", "92.75"}}},
        {"a negative difference", {{"Rate1MaskEdit", "92.5"}, {"SwapDiffMaskEdit", "-0.25"}},
         {{"Rate2MaskEdit", "92.25"}}},
        {"the first value goes to the second, both amounts follow",
         {{"Rate1MaskEdit", "92.5"}, {"Rate2MaskEdit", "92.75"}, {"Value1MaskEdit", "1M"}},
         {{"Value2MaskEdit", "1,000,000.00"}, {"Amount1MaskEdit", "92,500,000.00"},
          {"Amount2MaskEdit", "92,750,000.00"}}},
    });
}

TEST_P(FrameExamples, Interbank)
{
    // 100M at 10% from 2023-12-31 to 2024-12-31 runs 366 days. On ACTUAL that is 100M × 0.1 ×
    // 366/366 = 10,000,000. On base 360 it is 366/360 of that, 10,166,666.67.
    const std::vector<TStep> loan = {{"IbSumMaskEdit", "100M"},
                                     {"IbRateMaskEdit", "10"},
                                     {"IbProvDateEdit", "@2023-12-31"},
                                     {"IbRepayDateEdit", "@2024-12-31"}};
    std::vector<TStep> base360 = loan;
    base360.push_back({"IbBaseComboBox", "360"});
    std::vector<TStep> backwards = loan;
    // A repayment date before the settlement date is typed last. The check expects the interest
    // already computed to remain.
    backwards.push_back({"IbRepayDateEdit", "@2023-12-01"});
    Run(dtInerbankLend, {
        {"a leap year on ACTUAL", loan,
         {{"IbBaseComboBox", "ACTUAL"}, {"IbProcSumMaskEdit", "10,000,000.00"}, {"IbRateMaskEdit", "10.00"}}},
        {"366 days on base 360", base360, {{"IbProcSumMaskEdit", "10,166,666.67"}}},
        {"a return before the settlement keeps the interest", backwards, {{"IbProcSumMaskEdit", "10,000,000.00"}}},
    });
}

TEST_P(FrameExamples, Spot)
{
    // 1000 × 101.5 gives 101,500.00. Adding 1,234.56 of accrued interest gives 102,734.56. The
    // quantity field drops the "." key, so "10.5" reads 105.
    Run(dtSpot, {
        {"price times quantity", {{"SpotQtyEdit", "1000"}, {"SpotPriceEdit", "101.5"}},
         {{"SpotValueEdit", "101,500.00"}}},
        {"plus accrued interest",
         {{"SpotQtyEdit", "1000"}, {"SpotPriceEdit", "101.5"}, {"SpotAccruedEdit", "1234.56"}},
         {{"SpotValueEdit", "102,734.56"}}},
        {"a quantity has no decimals", {{"SpotQtyEdit", "10.5"}}, {{"SpotQtyEdit", "105"}}},
    });
}

TEST_P(FrameExamples, Repo)
{
    // 10,000,000 × 12% × 30/365 = 98,630.14 of interest. 2024-03-01 plus 30 days is 2024-03-31.
    const std::vector<TCheck> returned = {{"RepoPaymentDate2Edit", "@2024-03-31"},
                                          {"RepoValue2Edit", "10,098,630.14"}};
    // The currency examples check that equal currencies give cross rates of 1, that different ones
    // empty them, and that a cross rate typed by the dealer survives a later currency change. The
    // last example checks that 2024-03-04 plus a 30-day term gives 2024-04-03.
    Run(dtRepo, {
        {"return date and amount",
         {{"RepoValue1Edit", "10000000"}, {"RepoRateEdit", "12"}, {"RepoBaseComboBox", "365"},
          {"RepoPaymentDate1Edit", "@2024-03-01"}, {"RepoTermEdit", "30"}},
         returned},
        // The deal date writes the return date, whose own handler recomputes the return amount.
        {"a deal date typed last runs the chain",
         {{"RepoValue1Edit", "10000000"}, {"RepoRateEdit", "12"}, {"RepoBaseComboBox", "365"},
          {"RepoTermEdit", "30"}, {"RepoPaymentDate1Edit", "@2024-03-01"}},
         returned},
        {"deal amount from quantity and price", {{"RepoQtyEdit", "1000"}, {"RepoAmountEdit", "101.5"}},
         {{"RepoValue1Edit", "101,500.00"}}},
        {"equal currencies: cross rate 1, settlement currency follows", {{"RepoCurr1ComboBox", "RUB"}},
         {{"RepoCurr2ComboBox", "RUB"}, {"RepoCrossRate1Edit", "1"}, {"RepoCrossRate2Edit", "1"}}},
        {"different currencies empty the cross rates", {{"RepoCurr1ComboBox", "RUB"}, {"RepoCurr2ComboBox", "USD"}},
         {{"RepoCrossRate1Edit", ""}, {"RepoCrossRate2Edit", ""}}},
        {"a real cross rate is kept",
         {{"RepoCurr1ComboBox", "RUB"}, {"RepoCurr2ComboBox", "USD"}, {"RepoCrossRate1Edit", "1.0001"},
          {"RepoCurr2ComboBox", "EUR"}},
         {{"RepoCrossRate1Edit", "1.0001"}}},
        {"a filled settlement currency stays", {{"RepoCurr2ComboBox", "USD"}, {"RepoCurr1ComboBox", "RUB"}},
         {{"RepoCurr2ComboBox", "USD"}}},
        // Filled from the deal currency, it follows it letter by letter until the dealer types one.
        {"a followed settlement currency follows again",
         {{"RepoCurr1ComboBox", "RUB"}, {"RepoCurr1ComboBox", "USD"}},
         {{"RepoCurr2ComboBox", "USD"}, {"RepoCrossRate1Edit", "1"}}},
        {"second delivery after the term", {{"RepoDeliveryDate1Edit", "@2024-03-04"}, {"RepoTermEdit", "30"}},
         {{"RepoDeliveryDate2Edit", "@2024-04-03"}}},
    });
}

// The name generator appends each case's Name, so each test appears once for English and once for
// Russian.
INSTANTIATE_TEST_SUITE_P(Locales, FrameExamples, ::testing::ValuesIn(Locales()),
                         [](const ::testing::TestParamInfo<TLocaleCase>& info) { return std::string(info.param.Name); });

} // namespace
