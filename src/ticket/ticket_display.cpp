// Display texts of ticket items, for printouts, the trade list and a talk's change lines.
#include "ticket/ticket.h"

#include "ticket/decimal_format.h"

#include <QLocale>

namespace {

// Rate and Amount are not display forms of their own: GetItemStr resolves them to another rule by
// the deal type before formatting.
enum class TRule { Text, Side, Number, NumberList, Pattern, PatternList, Date, DateList, YesNoList, Rate, Amount };

// Decimals serves the Number and NumberList rules, Pattern the Pattern and PatternList rules, and
// the other rules ignore both.
struct TDisplayRule {
    TRule Rule;
    int Decimals = 0;
    const char16_t* Pattern = nullptr;
};

constexpr const char16_t* kPercent = u",0.00%";
constexpr const char16_t* kLoanRate = u",0.00##%";
constexpr const char16_t* kRepoAmount = u",0.00####";

// One rule per TTicketItem in enumeration order; the array is sized by kTicketItemCount, so an
// added item needs its row here at the same position.
constexpr TDisplayRule kRules[kTicketItemCount] = {
    {TRule::Text},            // tiDealType
    {TRule::Side},            // tiSellBuy
    {TRule::Text},            // tiCurrency
    {TRule::Number, 2},       // tiSum1
    {TRule::Number, 2},       // tiSum1CC
    {TRule::Number, 2},       // tiSum2
    {TRule::Number, 2},       // tiSum2CC
    {TRule::DateList},        // tiDate1
    {TRule::Date},            // tiDate2
    {TRule::Date},            // tiDate3
    {TRule::Rate, 6, kLoanRate}, // tiRate
    {TRule::Number, 6},       // tiSwapDiff
    {TRule::Text},            // tiBase
    {TRule::Text},            // tiOurDetails
    {TRule::Text},            // tiOurDetails2
    {TRule::Text},            // tiTheirDetails
    {TRule::Text},            // tiTheirDetails2
    {TRule::Text},            // tiCom1
    {TRule::Text},            // tiCom2
    {TRule::Date},            // tiDealDate
    {TRule::DateList},        // tiDeliveryDate
    {TRule::Date},            // tiPaymentDate
    {TRule::Text},            // tiSecName
    {TRule::Number, 0},       // tiQuantity
    {TRule::Number, 6},       // tiPrice
    {TRule::NumberList, 2},   // tiAccrued
    {TRule::Amount, 2, kRepoAmount}, // tiAmount
    {TRule::Text},            // tiSettlement
    {TRule::NumberList, 6},   // tiCrossRate
    {TRule::Number, 0},       // tiTerm
    {TRule::PatternList, 0, kPercent}, // tiWarran
    {TRule::YesNoList},       // tiReinvest
    {TRule::YesNoList},       // tiRevaluate
    {TRule::PatternList, 0, kPercent}, // tiRevalLevel
    {TRule::Text},            // tiPrivateCom
};

QString FormatDate(QStringView text, const QLocale& locale)
{
    // A date that does not parse is shown as an empty text, not as the stored value.
    const QDate date = ParseTicketDate(text);
    return date.isValid() ? locale.toString(date, QLocale::ShortFormat) : QString();
}

// Each part between "/" shown on its own, joined again with `separator`.
template <class F>
QString FormatParts(const QString& value, QChar separator, F format)
{
    QString result;
    bool first = true;
    // Empty parts are kept: "1/" gives two parts, and an empty value gives one empty part.
    for (QStringView part : QStringView(value).split(u'/')) {
        if (!first)
            result += separator;
        first = false;
        result += format(part);
    }
    return result;
}

} // namespace

QString TKoviChatTicket::GetItemStr(TTicketItem Item) const
{
    // Any value outside the enumeration throws instead of indexing past fValues or kRules.
    if (unsigned(Item) >= unsigned(kTicketItemCount))
        throw ETicketError(QStringLiteral("Unsupported ticket item type in GetTicketItemStr()"));
    const QString& value = fValues[Item];
    TDisplayRule rule = kRules[Item];
    // A loan or repo rate is shown as percentages, for example ",0.00##%"; any other deal type
    // shows a list of numbers with six decimals.
    if (rule.Rule == TRule::Rate)
        rule.Rule = fDealType == dtInerbankLend || fDealType == dtRepo ? TRule::PatternList : TRule::NumberList;
    // A repo amount follows the ",0.00####" pattern; for other deal types the amount is a number
    // with two decimals.
    if (rule.Rule == TRule::Amount)
        rule.Rule = fDealType == dtRepo ? TRule::Pattern : TRule::Number;

    switch (rule.Rule) {
    case TRule::Side:
        // The side is built from fDealType and fSellBuy, not from the stored item text.
        return GetSellBuyVal(fDealType, fSellBuy);
    case TRule::Number:
        return FormatTicketNumber(value, rule.Decimals);
    case TRule::NumberList:
        return FormatParts(value, u'/', [&](QStringView part) { return FormatTicketNumber(part, rule.Decimals); });
    case TRule::Pattern:
        return FormatTicketNumberPattern(value, rule.Pattern);
    case TRule::PatternList: {
        // The pattern is parsed once per call and shared by every part.
        const TNumberPattern pattern = TNumberPattern::Parse(rule.Pattern);
        return FormatParts(value, u'/', [&](QStringView part) {
            const std::optional<TDecimal> number = TDecimal::Parse(part);
            // A part that is no number is shown as empty, while the "/" joins stay in place.
            return number ? FormatDecimal(*number, pattern) : QString();
        });
    }
    case TRule::Date:
        return FormatDate(value, QLocale());
    case TRule::DateList: {
        // Dates that hold "/" themselves are told apart by ";".
        const QLocale locale;
        // With a format such as "MM/dd/yyyy" the shown dates are joined with ";"; the stored value
        // is still split at "/".
        const QChar separator = locale.dateFormat(QLocale::ShortFormat).contains(u'/') ? u';' : u'/';
        return FormatParts(value, separator, [&](QStringView part) { return FormatDate(part, locale); });
    }
    case TRule::YesNoList:
        return FormatParts(value, u'/', [](QStringView part) { return YesNoTexts[IsYesValue(part)].toString(); });
    // Text items are shown exactly as stored; Rate and Amount no longer reach this point once
    // resolved above.
    case TRule::Text:
    case TRule::Rate:
    case TRule::Amount:
        break;
    }
    return value;
}
