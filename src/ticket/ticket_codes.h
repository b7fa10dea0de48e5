#pragma once
// The deal vocabulary shared by the dealing core: enumerations and sets, the ticket items with
// their JSON keys, transport tags and CSV columns, and the code tables.

#include "ticket/enum_set.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// The direction of the call that opened the talk, seen from the local side.
enum TDirection : uint8_t { dOutgoing = 0, dIncoming = 1 };

enum TDealType : uint8_t { dtUnknown = 0, dtFX, dtFXSwap, dtInerbankLend, dtSpot, dtRepo };
inline constexpr int kDealTypeCount = dtRepo + 1;

enum TSellBuy : uint8_t { sbUnknown = 0, sbSell, sbBuy };
inline constexpr int kSellBuyCount = sbBuy + 1;

enum TConfirmType : uint8_t { ctWeAgreed = 0, ctTheyAgreed, ctWePreConfirm, ctTheyPreConfirm, ctCanDecline };
using TConfirmationStatus = TEnumSet<TConfirmType, uint8_t>;

enum TTicketItem : uint8_t {
    tiDealType = 0,
    tiSellBuy,
    tiCurrency,
    tiSum1,
    tiSum1CC,
    tiSum2,
    tiSum2CC,
    tiDate1,
    tiDate2,
    tiDate3,
    tiRate,
    tiSwapDiff,
    tiBase,
    tiOurDetails,
    tiOurDetails2,
    tiTheirDetails,
    tiTheirDetails2,
    tiCom1,
    tiCom2,
    tiDealDate,
    tiDeliveryDate,
    tiPaymentDate,
    tiSecName,
    tiQuantity,
    tiPrice,
    tiAccrued,
    tiAmount,
    tiSettlement,
    tiCrossRate,
    tiTerm,
    tiWarran,
    tiReinvest,
    tiRevaluate,
    tiRevalLevel,
    tiPrivateCom,
};
inline constexpr int kTicketItemCount = tiPrivateCom + 1;
using TTicketItems = TEnumSet<TTicketItem, uint64_t>;
// One text per item, in stored form; empty means not set.
using TTicketValues = std::array<QString, kTicketItemCount>;

// The negotiated items: what a talk compares and what a discard restores (not the deal type and
// side, which have fields of their own, nor the private comment).
inline constexpr TTicketItem kFirstNegotiatedItem = tiCurrency;
inline constexpr TTicketItem kLastNegotiatedItem = tiRevalLevel;

template <std::size_t N>
using TCodeTable = std::array<QStringView, N>;

// Keys of the ticket JSON; also the item labels of a talk's change lines.
inline constexpr TCodeTable<kTicketItemCount> ItemJsonKeys = {
    u"DEAL", u"SELL_BUY", u"CURR", u"SUM1", u"SUM1CC", u"SUM2", u"SUM2CC", u"DATE1", u"DATE2",
    u"DATE3", u"RATE", u"SWPDIF", u"BASE", u"OUR_DETAILS", u"OUR_DETAILS2", u"THEIR_DETAILS",
    u"THEIR_DETAILS2", u"COMM1", u"COMM2", u"DEALDATE", u"SUPDATE", u"PAYDATE", u"SECNAME", u"QTY",
    u"PRICE", u"ACCINT", u"AMOUNT", u"SCODE", u"CROSSRATE", u"TERM", u"WARRAN", u"REINVEST",
    u"REVAL", u"REVALLEVEL", u"PRIVATE_COMM",
};

// Tags of a talk's ticket-change message, by item and direction. "DETAILS1"/"DETAILS21" always
// carry the caller's requisites and "DETAILS2"/"DETAILS22" the called dealer's, so each side maps
// them to its own and the counterparty's items through its direction.
inline constexpr std::array<std::array<QStringView, 2>, kTicketItemCount> ItemTransportTags = {{
    {u"DEAL", u"DEAL"},
    {u"SELL_BUY", u"SELL_BUY"},
    {u"CURR", u"CURR"},
    {u"SUM1", u"SUM1"},
    {u"SUM1CC", u"SUM1CC"},
    {u"SUM2", u"SUM2"},
    {u"SUM2CC", u"SUM2CC"},
    {u"DATE1", u"DATE1"},
    {u"DATE2", u"DATE2"},
    {u"DATE3", u"DATE3"},
    {u"RATE", u"RATE"},
    {u"SWPDIF", u"SWPDIF"},
    {u"BASE", u"BASE"},
    {u"DETAILS1", u"DETAILS2"},
    {u"DETAILS21", u"DETAILS22"},
    {u"DETAILS2", u"DETAILS1"},
    {u"DETAILS22", u"DETAILS21"},
    {u"COMM1", u"COMM1"},
    {u"COMM2", u"COMM2"},
    {u"DEALDATE", u"DEALDATE"},
    {u"SUPDATE", u"SUPDATE"},
    {u"PAYDATE", u"PAYDATE"},
    {u"SECNAME", u"SECNAME"},
    {u"QTY", u"QTY"},
    {u"PRICE", u"PRICE"},
    {u"ACCINT", u"ACCINT"},
    {u"AMOUNT", u"AMOUNT"},
    {u"SCODE", u"SCODE"},
    {u"CROSSRATE", u"CROSSRATE"},
    {u"TERM", u"TERM"},
    {u"WARRAN", u"WARRAN"},
    {u"REINVEST", u"REINVEST"},
    {u"REVAL", u"REVAL"},
    {u"REVALLEVEL", u"REVALLEVEL"},
    {u"PRIVATE_COMM", u"PRIVATE_COMM"},
}};

// Columns of the ticket export; the private comment is not exported (empty entry).
inline constexpr TCodeTable<kTicketItemCount> ItemCsvColumns = {
    u"DEALTYPE", u"DEALDIR", u"ASSET", u"AMOUNT", u"CNTRAMOUNT", u"AMOUNT2", u"CNTRAMOUNT2",
    u"VALUEDATE", u"MATURDATE", u"INTRPAYDATE", u"EXCHNGRATE", u"SWAPDIFF", u"BASE", u"OURREQ",
    u"OURREQ2", u"THEIRREQ", u"THEIRREQ2", u"COMMENT1", u"COMMENT2", u"BUYDATE", u"SUPPLYDATE",
    u"PAYDATE", u"SECNAME", u"SECNUM", u"SECVALUE", u"ACCRUEDINT", u"SECAMOUNT", u"SETTLEMENT",
    u"EXCHNGRATIO", u"TERM", u"WARRAN", u"REINVEST", u"REVALUAT", u"REVALUATLVL", u"",
};

inline constexpr TCodeTable<kDealTypeCount> DealTypeCodes = {u"UNKNOWN", u"FX", u"FXSWAP", u"IBL", u"SPOT", u"REPO"};
// The stored values of the side item.
inline constexpr TCodeTable<kSellBuyCount> SellBuyCodes = {u"UNKNOWN", u"SELL", u"BUY"};

inline constexpr TCodeTable<26> CurrencyCodes = {
    u"RUB", u"CHF", u"CNY", u"EUR", u"GBP", u"USD", u"HKD", u"AED", u"AMD", u"AZN", u"BYN", u"CAD", u"EGP",
    u"JPY", u"KGS", u"KZT", u"TJS", u"TRY", u"UAH", u"UZS", u"ZAR", u"GLD", u"PLD", u"PLT", u"SLV", u"XAU",
};
inline constexpr TCodeTable<36> CurrencyPairs = {
    u"CHF/RUB", u"CNY/RUB", u"EUR/RUB", u"EUR/USD", u"GBP/RUB", u"GBP/USD", u"HKD/RUB", u"USD/RUB", u"AMD/RUB",
    u"AZN/RUB", u"BYN/RUB", u"EGP/RUB", u"JPY/RUB", u"KGS/RUB", u"KZT/RUB", u"TJS/RUB", u"TRY/RUB", u"UAH/RUB",
    u"USD/AMD", u"USD/AZN", u"USD/CHF", u"USD/CNY", u"USD/EGP", u"USD/JPY", u"USD/KGS", u"USD/KZT", u"USD/TJS",
    u"USD/TRY", u"USD/ZAR", u"ZAR/RUB", u"GLD/RUB", u"PLD/RUB", u"PLT/RUB", u"SLV/RUB", u"XAU/RUB", u"XAU/USD",
};
// Day-count bases.
inline constexpr TCodeTable<4> BaseCodes = {u"ACTUAL", u"365", u"366", u"360"};
inline constexpr TCodeTable<2> SettleCodes = {u"DVP", u"FOP"};
// Flags as displayed, the same in every language: false, true.
inline constexpr TCodeTable<2> YesNoTexts = {u"Нет", u"Да"};

// The side as shown and exported, by side, for a deal type: a swap reads "BUY/SELL" for sbSell
// and "SELL/BUY" for sbBuy, an interbank loan "LEND" and "BORROW".
const TCodeTable<kSellBuyCount>& SideTexts(TDealType dealType);

// Codes and keys compare with the letter case of ASCII letters ignored, nothing else folded.
bool SameText(QStringView a, QStringView b);

// Index in DealTypeCodes, letter case ignored; dtUnknown when not found.
TDealType DealTypeFromCode(QStringView code);
// Index in SellBuyCodes, letter case significant; sbUnknown when not found.
TSellBuy SellBuyFromCode(QStringView code);
// The code; "UNKNOWN" for a value outside the enumeration.
QStringView DealTypeCode(TDealType dealType);
QStringView SellBuyCode(TSellBuy sellBuy);
// The deal type's name in the current language (key "DealType" + code of the message table),
// the code itself where the language has no text.
QString DealTypeCaption(TDealType dealType);
