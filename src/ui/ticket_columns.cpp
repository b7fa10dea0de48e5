/*
 * Defines the ticket column table that several views share and turns it into column definitions
 * and cell values. TicketColumns holds one static entry per ticket item with its name suffix,
 * caption, item and kind. TicketColumnDefs prefixes each suffix for a view and picks the alignment
 * from the kind. TicketCellData answers display and sort requests for an entry of that same table,
 * so a view that appends these definitions can map its column number back to an entry by offset.
 */
#include "ui/ticket_columns.h"

#include "i18n/localize.h"
#include "ticket/ticket.h"

#include <QDate>

namespace {

// Numbers align right, dates centre and text left; TicketColumnDefs picks one of these by the
// column's kind.
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

const std::vector<TTicketColumn>& TicketColumns()
{
    using K = TTicketColumn;
    // Built once on the first call; the order of the entries is the order of the ticket columns in
    // every view that appends them, and TTradesModel indexes this vector by column offset, so
    // inserting or reordering entries moves those columns.
    static const std::vector<TTicketColumn> columns = {
        {"DealTypeColumn", "Deal type", tiDealType, K::tcText},
        {"SellBuyColumn", "Buy / Sell", tiSellBuy, K::tcText},
        {"CurrColumn", "Pair", tiCurrency, K::tcText},
        {"Sum1Column", "Value", tiSum1, K::tcNumber},
        {"Sum1ccColumn", "Amount", tiSum1CC, K::tcText},
        {"Sum2Column", "Value 2", tiSum2, K::tcNumber},
        {"Sum2ccColumn", "Amount 2", tiSum2CC, K::tcText},
        {"Date1Column", "Settlement date", tiDate1, K::tcDate},
        {"RateColumn", "Price (rate)", tiRate, K::tcNumber},
        {"SwpDiffColumn", "SWAP rate", tiSwapDiff, K::tcNumber},
        {"Date2Column", "Return date", tiDate2, K::tcDate},
        {"Date3Column", "Interest date", tiDate3, K::tcDate},
        {"BaseColumn", "Base", tiBase, K::tcText},
        {"SecNameColumn", "Security name", tiSecName, K::tcText},
        {"QtyColumn", "Number of securities", tiQuantity, K::tcNumber},
        {"PriceColumn", "Price per security", tiPrice, K::tcNumber},
        {"AccIntColumn", "Accrued interest", tiAccrued, K::tcNumber},
        {"AmountColumn", "Total value", tiAmount, K::tcNumber},
        {"DealDateColumn", "Deal date", tiDealDate, K::tcDate},
        {"DeliveryDateColumn", "Delivery date", tiDeliveryDate, K::tcDate},
        {"PaymentDateColumn", "Payment date", tiPaymentDate, K::tcDate},
        {"SettlementColumn", "Settlement", tiSettlement, K::tcText},
        {"CrossRateColumn", "Cross rate", tiCrossRate, K::tcNumber},
        {"TermColumn", "Term", tiTerm, K::tcNumber},
        {"WarranColumn", "Collateral", tiWarran, K::tcText},
        {"ReinvestColumn", "Issuer payments", tiReinvest, K::tcText},
        {"RevaluateColumn", "Reevaluation", tiRevaluate, K::tcText},
        {"RevalLevelColumn", "Reevaluation level", tiRevalLevel, K::tcNumber},
        {"OurDetailsColumn", "Requisites", tiOurDetails, K::tcText},
        {"OurDetail2Column", "Requisites 2", tiOurDetails2, K::tcText},
        {"TheirDetailsColumn", "Cpty. requisites", tiTheirDetails, K::tcText},
        {"TheirDetails2Column", "Cpty. requisites 2", tiTheirDetails2, K::tcText},
        {"Comm1Column", "Comments 1", tiCom1, K::tcText},
        {"Comm2Column", "Comments 2", tiCom2, K::tcText},
    };
    return columns;
}

std::vector<TColumnDef> TicketColumnDefs(const QString& aPrefix)
{
    std::vector<TColumnDef> defs;
    // Every definition made here is visible (hidden false) and customizable (true); only the name,
    // caption and alignment vary.
    for (const TTicketColumn& column : TicketColumns()) {
        // For example QtyColumn (tcNumber) gets kRight, DealDateColumn (tcDate) gets kCentre, and
        // any tcText column such as CurrColumn gets kLeft.
        const Qt::Alignment alignment =
            column.Kind == TTicketColumn::tcNumber ? kRight : column.Kind == TTicketColumn::tcDate ? kCentre : kLeft;
        // The name joins prefix and suffix: "TradesView" plus "CurrColumn" gives
        // "TradesViewCurrColumn".
        defs.push_back({aPrefix + QLatin1String(column.Suffix), QString::fromUtf8(column.Caption), false, true, alignment});
    }
    return defs;
}

QString DealTypeText(TDealType aDealType)
{
    // The unsigned cast makes a negative value fail the range check too, so DealTypeCodes is only
    // indexed inside its bounds.
    if (aDealType == dtUnknown || unsigned(aDealType) >= unsigned(kDealTypeCount))
        return {};
    // The text is the localized constant whose name is "DealType" followed by the type's code.
    return GetConst(QStringLiteral("DealType") + DealTypeCodes[aDealType].toString());
}

QVariant TicketCellData(const TKoviChatTicket* aTicket, const TTicketColumn& aColumn, int aRole)
{
    if (!aTicket)
        return {};
    if (aRole == Qt::DisplayRole) {
        // The deal type shows its localized name; every other item shows the ticket's own display
        // string.
        if (aColumn.Item == tiDealType)
            return DealTypeText(aTicket->DealType());
        return aTicket->GetItemStr(aColumn.Item);
    }
    // Sorting uses the stored item value, not the display text.
    if (aRole == KoviRole::Sort) {
        const QString& value = aTicket->ItemValue(aColumn.Item);
        if (aColumn.Kind == TTicketColumn::tcNumber) {
            // Two-leg values sort by their first leg.
            bool ok = false;
            // section keeps the text before the first '/', so "1.25/1.30" sorts as 1.25; a value
            // that is not a number sorts as its raw string instead.
            const double number = value.section(u'/', 0, 0).toDouble(&ok);
            return ok ? QVariant(number) : QVariant(value);
        }
        return value;
    }
    // Any other role yields an empty QVariant.
    return {};
}
