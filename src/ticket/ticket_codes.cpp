/*
 * Maps deal types and sides to their codes and display texts. Lookups by code compare against the
 * code tables, and conversions to codes fall back to the unknown entry for any value outside the
 * enumeration. Side texts come from one of three tables chosen by deal type.
 */
#include "ticket/ticket_codes.h"

#include "i18n/localize.h"
#include "i18n/translate.h"

namespace {

constexpr TCodeTable<kSellBuyCount> kSwapSides = {u"UNKNOWN", u"BUY/SELL", u"SELL/BUY"};
constexpr TCodeTable<kSellBuyCount> kLoanSides = {u"", u"LEND", u"BORROW"};
constexpr TCodeTable<kSellBuyCount> kPlainSides = {u"", u"SELL", u"BUY"};

} // namespace

bool SameText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    // Only ASCII a–z are folded, by subtracting 32 ('a', 97, becomes 'A', 65); other letters must
    // match exactly.
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upper(a[i].unicode()) != upper(b[i].unicode()))
            return false;
    return true;
}

const TCodeTable<kSellBuyCount>& SideTexts(TDealType dealType)
{
    switch (dealType) {
    case dtFXSwap:
        return kSwapSides;
    case dtInerbankLend:
        return kLoanSides;
    default:
        return kPlainSides;
    }
}

TDealType DealTypeFromCode(QStringView code)
{
    for (int i = 0; i < kDealTypeCount; ++i)
        if (SameText(code, DealTypeCodes[i]))
            return TDealType(i);
    return dtUnknown;
}

TSellBuy SellBuyFromCode(QStringView code)
{
    // Unlike deal types, side codes must match in letter case.
    for (int i = 0; i < kSellBuyCount; ++i)
        if (code == SellBuyCodes[i])
            return TSellBuy(i);
    return sbUnknown;
}

QStringView DealTypeCode(TDealType dealType)
{
    return dealType < kDealTypeCount ? DealTypeCodes[dealType] : DealTypeCodes[dtUnknown];
}

QStringView SellBuyCode(TSellBuy sellBuy)
{
    return sellBuy < kSellBuyCount ? SellBuyCodes[sellBuy] : SellBuyCodes[sbUnknown];
}

QString DealTypeCaption(TDealType dealType)
{
    const QString code = DealTypeCode(dealType).toString();
    // The translation key is "DealType" followed by the code, with the code itself as the fallback
    // text.
    return Translator().Translate(TConsts::Instance().Section(), QStringLiteral("DealType") + code, code);
}
