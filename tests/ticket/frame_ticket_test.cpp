// The common ticket frame with a fake holder: switching deal types, saving to the ticket, the
// counterparty comparison, the editing notice, locks, and received values the editors cannot
// show.
#include "frame_fixture.h"
#include "print_qstring.h"

#include "ticket/frame_ticket_base.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Turns UTF-8 text into a QString, so that the Cyrillic and other non-ASCII literals below compare
// as intended.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Each test runs twice. A true parameter selects the Russian locale and language, and false
// selects English; the instantiation at the end names the runs the same way.
class TicketFrame : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // TearDown puts the old default locale back by resetting this scope. The language is not
        // put back; each test's SetUp sets it again.
        fLocale = std::make_unique<TLocaleScope>(GetParam() ? TLocaleScope::Russian() : TLocaleScope::English());
        UseLanguage(GetParam() ? S("Russian") : S("English"));
    }
    void TearDown() override { fLocale.reset(); }

    std::unique_ptr<TLocaleScope> fLocale;
};

// The requisites typed into the FX frame travel through the ticket's working copy into the repo
// frame and back; the FX amounts were cleared while the frame was hidden.
TEST_P(TicketFrame, FxToRepoAndBackKeepsTheRequisites)
{
    TFrameFixture f;
    f.ChooseDealType(dtFX);
    // A fresh FX frame already shows requisites, and the typing below replaces them.
    EXPECT_EQ(f.Text("FxThisDetailsEdit"), S("OUR ACC 40702"));
    f.Type("FxThisDetailsEdit", S("ACC 123"));
    f.Type("FxSumMaskEdit", S("5M"));
    // Switching to repo carries the typed requisites over and fills the repo base with ACTUAL.
    f.ChooseDealType(dtRepo);
    EXPECT_EQ(f.Text("RepoThisDetailsEdit"), S("ACC 123"));
    EXPECT_EQ(f.Text("RepoBaseComboBox"), S("ACTUAL"));
    f.ChooseDealType(dtFX);
    EXPECT_EQ(f.Text("FxThisDetailsEdit"), S("ACC 123"));
    // On the way back, the requisites survive, but the amount typed before the switch is gone.
    EXPECT_EQ(f.Text("FxSumMaskEdit"), QString());
    EXPECT_EQ(f.Ticket().DealType(), dtFX);
}

TEST_P(TicketFrame, TheEmptyDealTypeShowsTheHint)
{
    TFrameFixture f;
    // The hint label is found by object name. It shows while no deal type is chosen and hides
    // while a type's own frame is shown.
    auto* hint = f.Frame()->findChild<QLabel*>(S("NoDealTypeHint"));
    EXPECT_TRUE(hint->isVisible());
    f.ChooseDealType(dtSpot);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(f.Frame()->TypeFrame(dtSpot)->isVisible());
    // Choosing the unknown type again hides the spot frame, shows the hint and stores dtUnknown in
    // the ticket.
    f.ChooseDealType(dtUnknown);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(f.Frame()->TypeFrame(dtSpot)->isVisible());
    EXPECT_EQ(f.Ticket().DealType(), dtUnknown);
}

TEST_P(TicketFrame, SaveTicketWritesTheStoredForms)
{
    TFrameFixture f;
    f.ChooseDealType(dtFX);
    f.Type("FxBuySellComboBox", S("B"));
    f.Type("FxCurPairsComboBox", S("usd/rub"));
    f.Type("FxSumMaskEdit", S("1M"));
    f.Type("FxRateMaskEdit", S("92.5"));
    f.Type("FxValDateEdit", S("@2024-03-15"));
    f.Type("Comment1Edit", S("via broker"));
    // Saving writes the stored forms: side B becomes BUY, the pair turns upper case, and 1M
    // becomes 1000000.00. SUM1CC is computed as 1,000,000 × 92.5 = 92,500,000.00, and the
    // prefilled requisites are saved with the comment.
    f.Frame()->SaveTicket(false);
    EXPECT_EQ(f.Ticket().AsJson(),
              S(R"({"DEAL":"FX","SELL_BUY":"BUY","CURR":"USD/RUB","SUM1":"1000000.00","SUM1CC":"92500000.00",)"
                R"("DATE1":"2024-03-15","RATE":"92.5","OUR_DETAILS":"OUR ACC 40702","COMM1":"via broker"})"));
    EXPECT_TRUE(f.Frame()->AllSignificantFieldsAreFilled());
}

TEST_P(TicketFrame, FxSwapSavesItsPairs)
{
    TFrameFixture f;
    f.ChooseDealType(dtFXSwap);
    f.Type("BuySellComboBox", S("B")); // BUY/SELL, stored as SELL
    f.Type("CurComboBox", S("USD/RUB"));
    f.Type("Rate1MaskEdit", S("92.5"));
    f.Type("Rate2MaskEdit", S("92.75"));
    f.Type("Value1MaskEdit", S("1M"));
    f.Type("ValDate1DateEdit", S("@2024-03-15"));
    f.Type("ValDate2DateEdit", S("@2024-04-15"));
    // The second leg's amount copies the first, and each counter amount is the amount times its
    // leg's rate (1,000,000 × 92.75 = 92,750,000.00). Both dates and both rates are joined by "/",
    // and SWPDIF is 92.75 − 92.5 = 0.25.
    f.Frame()->SaveTicket(false);
    EXPECT_EQ(f.Ticket().AsJson(),
              S(R"({"DEAL":"FXSWAP","SELL_BUY":"SELL","CURR":"USD/RUB","SUM1":"1000000.00","SUM1CC":"92500000.00",)"
                R"("SUM2":"1000000.00","SUM2CC":"92750000.00","DATE1":"2024-03-15/2024-04-15","RATE":"92.5/92.75",)"
                R"("SWPDIF":"0.25","OUR_DETAILS":"OUR ACC 40702","OUR_DETAILS2":"OUR DEPO 77"})"));
    EXPECT_TRUE(f.Frame()->AllSignificantFieldsAreFilled());
    // The stored SELL still reads as BUY/SELL for a swap.
    EXPECT_EQ(f.Ticket().GetItemStr(tiSellBuy), S("BUY/SELL"));
}

TEST_P(TicketFrame, RepoSavesFlagsAndLevels)
{
    TFrameFixture f;
    f.ChooseDealType(dtRepo);
    f.Type("RepoBuySellComboBox", S("S"));
    f.Type("RepoSecComboBox", S("SU26238RMFS4"));
    f.Type("RepoQtyEdit", S("1000"));
    f.Type("RepoAmountEdit", S("101.5"));
    f.Type("RepoCurr1ComboBox", S("RUB"));
    f.Type("RepoRateEdit", S("12"));
    f.Type("RepoTermEdit", S("30"));
    f.Type("RepoWarrantyEdit", S("10"));
    f.Type("RepoPaymentDate1Edit", S("@2024-03-01"));
    f.Type("RepoDeliveryDate1Edit", S("@2024-03-01"));
    f.Type("RepoSettleCode1ComboBox", S("DVP"));
    f.Type("RepoSettleCode2ComboBox", S("DVP"));
    // Space on the focused checkbox ticks upper revaluation as a dealer would. This enables the
    // upper level edit only.
    QWidget* upper = f.Field("RepoUpperRevalCheckBox");
    upper->setFocus();
    QTest::keyClick(upper, Qt::Key_Space);
    EXPECT_TRUE(f.Field("RepoUpperLevelEdit")->isEnabled());
    EXPECT_FALSE(f.Field("RepoLowerLevelEdit")->isEnabled());
    EXPECT_FALSE(f.Frame()->AllSignificantFieldsAreFilled()); // the upper level is missing
    f.Type("RepoUpperLevelEdit", S("5"));
    EXPECT_TRUE(f.Frame()->AllSignificantFieldsAreFilled());
    f.Frame()->SaveTicket(false);
    const TKoviChatTicket& t = f.Ticket();
    // Y/N means upper ticked and lower not. The level keeps the upper value with two decimals and
    // an empty lower half.
    EXPECT_EQ(t.ItemValue(tiRevaluate), S("Y/N"));
    EXPECT_EQ(t.ItemValue(tiRevalLevel), S("5.00/"));
    EXPECT_EQ(t.ItemValue(tiReinvest), S("N"));
    // Only the first currency was typed, yet both halves are stored as RUB, with cross rates of 1.
    EXPECT_EQ(t.ItemValue(tiCurrency), S("RUB/RUB"));
    EXPECT_EQ(t.ItemValue(tiCrossRate), S("1/1"));
    // SUM1 is quantity times price: 1000 × 101.5 = 101,500.00.
    EXPECT_EQ(t.ItemValue(tiSum1), S("101500.00"));
    // The second date is the payment date plus the 30-day term. The delivery pair joins the first
    // delivery date with that same end date.
    EXPECT_EQ(t.ItemValue(tiDate2), S("2024-03-31"));
    EXPECT_EQ(t.ItemValue(tiDeliveryDate), S("2024-03-01/2024-03-31"));
    // On the ACTUAL base: 101,500 × 12% × 30/366 = 998.36 of interest, so the return amount is
    // 102,498.36.
    EXPECT_EQ(t.ItemValue(tiSum2), S("102498.36")); // 30 days of a leap year
    EXPECT_EQ(t.ItemValue(tiBase), S("ACTUAL"));
    // Different currencies need both cross rates.
    f.Type("RepoCurr2ComboBox", S("USD"));
    EXPECT_FALSE(f.Frame()->AllSignificantFieldsAreFilled());
}

// The old values are the counterparty's version: the comparison names what differs from it.
TEST_P(TicketFrame, MatchesCounterpartyNamesTheDifferences)
{
    TFrameFixture f;
    TKoviChatTicket& t = f.Ticket();
    t.SetAsJson(S(R"({"DEAL":"FX","SELL_BUY":"BUY","CURR":"USD/RUB","SUM1":"1000000.00","SUM1CC":"92500000.00",)"
                  R"("DATE1":"2024-03-15","RATE":"92.5","OUR_DETAILS":"OUR ACC 40702"})"));
    // Copying every negotiated item into its old value, together with the previous type and side,
    // makes the loaded ticket equal to the counterparty's version.
    for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i)
        t.SetOldValue(TTicketItem(i), t.ItemValue(TTicketItem(i)));
    t.SetPrevDealType(t.DealType());
    t.SetPrevSellBuy(t.SellBuy());
    f.Frame()->SetTicket(&t, &f.Holder());
    TTicketItems mismatched;
    // The mismatched bits are printed only if the expectation fails.
    EXPECT_TRUE(f.Frame()->MatchesCounterparty(mismatched)) << mismatched.ToBits();
    // A rate of 93 also recomputes the counter amount, so RATE and SUM1CC are named, and nothing
    // else.
    f.Type("FxRateMaskEdit", S("93"));
    EXPECT_FALSE(f.Frame()->MatchesCounterparty(mismatched));
    TTicketItems expected;
    expected.Include(tiRate);
    expected.Include(tiSum1CC);
    EXPECT_EQ(mismatched, expected);
    // Discarding reloads the ticket's values into the frame, which brings back 92.5 and the match.
    f.Frame()->DiscardTicketChanges();
    EXPECT_EQ(f.Text("FxRateMaskEdit"), Num(S("92.5")));
    EXPECT_TRUE(f.Frame()->MatchesCounterparty(mismatched));
}

TEST_P(TicketFrame, OnlyTheDealersEditsAreAnnounced)
{
    TFrameFixture f;
    f.Frame()->SetTicket(&f.Ticket(), &f.Holder());
    EXPECT_EQ(f.Holder().EditingNotices(), 0);
    // ASSERT rather than EXPECT, because back() needs at least one entry.
    ASSERT_FALSE(f.Holder().Changes.empty());
    EXPECT_FALSE(f.Holder().Changes.back()); // loading ends with "not changing"
    f.Holder().Changes.clear();
    // Typing into the private comment memo raises no notice. A shared comment, a new deal type and
    // an amount in the new frame each do. Changes is cleared between steps so that each step is
    // measured alone.
    auto* memo = f.Frame()->findChild<QPlainTextEdit*>(S("PrivateComMemo"));
    memo->setFocus();
    QTest::keyClicks(memo, "note to self");
    EXPECT_EQ(f.Holder().EditingNotices(), 0);
    f.Type("Comment1Edit", S("x"));
    EXPECT_GT(f.Holder().EditingNotices(), 0);
    f.Holder().Changes.clear();
    f.ChooseDealType(dtInerbankLend);
    EXPECT_GT(f.Holder().EditingNotices(), 0);
    f.Holder().Changes.clear();
    f.Type("IbSumMaskEdit", S("5"));
    EXPECT_GT(f.Holder().EditingNotices(), 0);
}

// With a confirmation given, only the requisites and the private comment reach the ticket.
TEST_P(TicketFrame, AConfirmedTicketKeepsItsTerms)
{
    TFrameFixture f;
    f.ChooseDealType(dtFX);
    f.Type("FxSumMaskEdit", S("1M"));
    f.Frame()->SaveTicket(false);
    // With ctWeAgreed in the status, SetTicketEnabled locks the terms and the deal type but leaves
    // the requisites editable.
    f.Holder().Status.Include(ctWeAgreed);
    f.Frame()->SetTicketEnabled();
    EXPECT_FALSE(f.Field("FxSumMaskEdit")->isEnabled());
    EXPECT_FALSE(f.Field("DealTypeComboBox")->isEnabled());
    EXPECT_TRUE(f.Field("FxThisDetailsEdit")->isEnabled());
    f.Type("FxThisDetailsEdit", S("NEW ACC"));
    // setText reaches the disabled fields directly. This shows that SaveTicket(false) skips locked
    // fields: the sum stays 1,000,000.00 and the comment stays empty.
    static_cast<QLineEdit*>(f.Field("FxSumMaskEdit"))->setText(S("7"));
    static_cast<QLineEdit*>(f.Field("Comment1Edit"))->setText(S("late"));
    f.Frame()->SaveTicket(false);
    EXPECT_EQ(f.Ticket().ItemValue(tiSum1), S("1000000.00"));
    EXPECT_EQ(f.Ticket().ItemValue(tiCom1), QString());
    EXPECT_EQ(f.Ticket().ItemValue(tiOurDetails), S("NEW ACC"));
    // SaveTicket(true) writes the locked fields as well.
    f.Frame()->SaveTicket(true);
    EXPECT_EQ(f.Ticket().ItemValue(tiSum1), S("7"));
    EXPECT_EQ(f.Ticket().ItemValue(tiCom1), S("late"));
    // With the holder read-only, even SaveTicket(true) leaves the requisites as they were.
    f.Holder().ReadOnly = true;
    static_cast<QLineEdit*>(f.Field("FxThisDetailsEdit"))->setText(S("IGNORED"));
    f.Frame()->SaveTicket(true);
    EXPECT_EQ(f.Ticket().ItemValue(tiOurDetails), S("NEW ACC"));
}

TEST_P(TicketFrame, WithoutTheWordNothingIsEditable)
{
    TFrameFixture f;
    f.ChooseDealType(dtSpot);
    // With HasWord, CpDetails and PrivateComment all false, every listed field is disabled, while
    // our own requisites stay editable.
    f.Holder().HasWord = false;
    f.Holder().CpDetails = false;
    f.Holder().PrivateComment = false;
    f.Frame()->SetTicketEnabled();
    for (const char* name : {"DealTypeComboBox", "SpotQtyEdit", "SpotSecComboBox", "Comment1Edit",
                             "SpotCounterpartyDetailsEdit", "PrivateComMemo"})
        EXPECT_FALSE(f.Field(name)->isEnabled()) << name;
    EXPECT_TRUE(f.Field("SpotThisDetailsEdit")->isEnabled());
    // Detaching both the ticket and the holder with nulls leaves the deal type disabled as well.
    f.Frame()->SetTicket(nullptr, nullptr);
    EXPECT_FALSE(f.Field("DealTypeComboBox")->isEnabled());
}

// A counterparty's ticket with values the editors cannot show: shown as far as possible, and
// saved back unchanged while the dealer does not touch those fields.
TEST_P(TicketFrame, ValuesTheEditorsCannotShowSurviveASave)
{
    // The received ticket holds a sum that is no number, an impossible date, a 30-digit rate and a
    // base of 364 that is not in the list.
    const QString received =
        S(R"({"DEAL":"IBL","SELL_BUY":"SELL","CURR":"USD","SUM1":"abc","SUM1CC":"1","DATE1":"2024-13-45",)"
          R"("DATE2":"2024-12-31","RATE":"123456789012345678901234567890","BASE":"364","OUR_DETAILS":"X"})");
    TFrameFixture f;
    TKoviChatTicket& t = f.Ticket();
    t.SetAsJson(received);
    f.Frame()->SetTicket(&t, &f.Holder());
    // Fields that cannot show their value stay empty. The long rate is shown grouped, with two
    // decimals.
    EXPECT_EQ(f.Text("IbSumMaskEdit"), QString());
    EXPECT_EQ(f.Text("IbProvDateEdit"), QString());
    EXPECT_EQ(f.Text("IbBaseComboBox"), QString());
    EXPECT_EQ(f.Text("IbRateMaskEdit"), Num(S("123,456,789,012,345,678,901,234,567,890.00")));
    f.Frame()->SaveTicket(false);
    // SUM1CC is no interbank item: the common frame empties it, as it does for every type. The
    // rate goes back as it came, though its field shows it with the decimals of its pattern: a
    // saved ticket the dealer did not touch differs in nothing from the counterparty's.
    EXPECT_EQ(t.AsJson(), QString(received).replace(S(R"("SUM1CC":"1",)"), QString()));
    // Once the dealer picks a base, his choice replaces the received value.
    f.Type("IbBaseComboBox", S("360"));
    f.Frame()->SaveTicket(false);
    EXPECT_EQ(t.ItemValue(tiBase), S("360"));
}

// The counterparty's terms written their way ("1000000" where the field shows 1,000,000.00) match
// them again from a frame the dealer did not touch, so he can confirm second; what he does change
// (and what it recomputes) is named alone.
TEST_P(TicketFrame, ReceivedTermsStillMatchTheCounterpartyAfterASave)
{
    TFrameFixture f;
    TKoviChatTicket& t = f.Ticket();
    t.SetAsJson(S(R"({"DEAL":"FX","SELL_BUY":"BUY","CURR":"USD/RUB","SUM1":"1000000","SUM1CC":"92500000",)"
                  R"("DATE1":"2024-03-15","RATE":"92.5","OUR_DETAILS":"OUR ACC 40702"})"));
    t.SetPrevDealType(t.DealType());
    t.SetPrevSellBuy(t.SellBuy());
    for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i)
        t.SetOldValue(TTicketItem(i), t.ItemValue(TTicketItem(i)));
    // Here the status holds ctTheyAgreed before the ticket is loaded.
    f.Holder().Status.Include(ctTheyAgreed);
    f.Frame()->SetTicket(&t, &f.Holder());
    TTicketItems mismatched;
    // Loading reformats nothing in the ticket: SUM1 still reads 1000000, not 1000000.00.
    EXPECT_TRUE(f.Frame()->MatchesCounterparty(mismatched)) << t.AsJson().toStdString();
    EXPECT_EQ(t.ItemValue(tiSum1), S("1000000"));

    // The second half loads with an empty status, edits the rate, and only then marks the
    // counterparty as agreed before comparing.
    f.Holder().Status = TConfirmationStatus();
    f.Frame()->SetTicket(&t, &f.Holder());
    f.Type("FxRateMaskEdit", S("92.6"));
    f.Holder().Status.Include(ctTheyAgreed);
    EXPECT_FALSE(f.Frame()->MatchesCounterparty(mismatched));
    TTicketItems rateAndCounterAmount;
    rateAndCounterAmount.Include(tiRate);
    rateAndCounterAmount.Include(tiSum1CC);
    // 92.6 changes RATE and recomputes SUM1CC, so those two alone are named. The rate is stored as
    // typed.
    EXPECT_TRUE(mismatched == rateAndCounterAmount) << t.AsJson().toStdString();
    EXPECT_EQ(t.ItemValue(tiRate), S("92.6"));
}

TEST_P(TicketFrame, AnUnknownDealTypeShowsNoFrame)
{
    TFrameFixture f;
    // OPTION is no code the frame knows, so the hint shows and nothing counts as filled.
    f.Ticket().SetAsJson(S(R"({"DEAL":"OPTION","CURR":"USD"})"));
    f.Frame()->SetTicket(&f.Ticket(), &f.Holder());
    EXPECT_TRUE(f.Frame()->findChild<QLabel*>(S("NoDealTypeHint"))->isVisible());
    EXPECT_FALSE(f.Frame()->AllSignificantFieldsAreFilled());
    // CreateFrame throws ETicketFrameError for an unknown code but accepts repo written in lower
    // case. The created frame is deleted at once.
    EXPECT_THROW(TTicketBaseFrame::CreateFrame(nullptr, S("OPTION"), f.Frame()), ETicketFrameError);
    EXPECT_NO_THROW(delete TTicketBaseFrame::CreateFrame(nullptr, S("repo"), f.Frame()));
}

TEST_P(TicketFrame, SwapCaptionsNameThePairsCurrencies)
{
    TFrameFixture f;
    f.ChooseDealType(dtFXSwap);
    // Finds a label by object name and returns its text.
    auto label = [&](const char* name) { return f.Frame()->findChild<QLabel*>(QLatin1String(name))->text(); };
    const bool russian = GetParam();
    const QString defaultValue = russian ? S("Сумма первой части, в осн. валюте:") : S("First part value:");
    EXPECT_EQ(label("Value1MaskEditLabel"), defaultValue);
    // A pair puts its first currency into the first-part caption and its second into the counter
    // amount caption. A single currency brings the default caption back.
    f.Type("CurComboBox", S("USD/RUB"));
    EXPECT_EQ(label("Value1MaskEditLabel"), russian ? S("Сумма первой части, USD:") : S("First part value, USD:"));
    EXPECT_EQ(label("Amount2MaskEditLabel"),
              russian ? S("Контрсумма второй части, RUB:") : S("Second part amount, RUB:"));
    f.Type("CurComboBox", S("USD"));
    EXPECT_EQ(label("Value1MaskEditLabel"), defaultValue);
}

// The name generator turns the bool parameter into Russian or English, so test names show the
// locale.
INSTANTIATE_TEST_SUITE_P(Locales, TicketFrame, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Russian" : "English");
                         });

} // namespace
