/*
 * Backs the tickets view with a TObjectGridModel whose rows are TKoviChatTrade objects. The
 * columns are the trade's own sixteen, then the shared ticket columns, then a hidden object column
 * last. CellData sends a column number below tcFirstTicketColumn to Text and Raw, and a higher one
 * to TicketCellData by its offset into TicketColumns. Sorting uses the typed value from Raw where
 * there is one and the display text otherwise, with a direct comparison for the ticket number.
 */
#include "ui/trades_model.h"

#include "core/firm.h"
#include "core/trade.h"
#include "ui/grid_texts.h"
#include "ui/ticket_columns.h"

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// The first entries must keep the order of TTradesColumn, since the model's column numbers are
// those enum values; tcFirstTicketColumn equals the count of entries written here.
std::vector<TColumnDef> TradesColumns()
{
    // By default a column is visible, customizable and left-aligned.
    const auto col = [](const char* name, const char* caption, bool hidden = false, bool customizable = true,
                        Qt::Alignment alignment = kLeft) {
        return TColumnDef{QLatin1String(name), QString::fromUtf8(caption), hidden, customizable, alignment};
    };
    std::vector<TColumnDef> columns = {
        col("TradesViewIDColumn", "Ticket #", false, true, kRight),
        col("TradesViewStatusColumn", "Status"),
        col("TradesViewTalkNoColumn", "Call ID"),
        col("TradesViewEntryDateColumn", "Entry moment", false, true, kCentre),
        col("TradesViewTradeDateColumn", "Trade date", false, true, kCentre),
        col("TradesViewUserColumn", "User"),
        col("TradesViewEMailColumn", "E-mail"),
        col("TradesViewCpUserColumn", "Counterparty"),
        col("TradesViewCPEmailColumn", "Cpty. E-mail"),
        col("TradesViewCpUserIDColumn", "Cpty. ID"),
        col("TradesViewCpFirmIDColumn", "Firm code", true),
        col("TradesViewCpFirmColumn", "Firm"),
        col("TradesViewCptyFirmIDColumn", "Firm ID"),
        col("TradesViewOrderNoColumn", "Order #", false, true, kRight),
        col("TradesViewMatchQtyColumn", "Matched qty.", false, true, kRight),
        col("TradesViewStatusTextColumn", "Order status"),
    };
    // The ticket columns start right after the trade's own, at tcFirstTicketColumn.
    for (TColumnDef& column : TicketColumnDefs(QStringLiteral("TradesView")))
        columns.push_back(std::move(column));
    // The trade's pointer column; ObjectColumn takes it as columnCount() - 1, so it must stay
    // last, and it is hidden and not customizable.
    columns.push_back(col("TradesViewObjColumn", "", true, false));
    return columns;
}

// Display text per trade column; tcCpFirmID has no case of its own and falls to the default,
// giving an empty text.
QString Text(const TKoviChatTrade& trade, int column)
{
    switch (column) {
    case tcID: return QString::number(trade.TradeNo());
    case tcStatus: return TradeStatusText(trade.Status());
    case tcTalkNo: return TradeTalkNumber(trade.TalkID());
    case tcEntryDate: return GridDateTime(trade.EntryDate());
    case tcTradeDate: return GridDate(trade.TradeDate());
    case tcUser: return trade.UserName();
    case tcEMail: return trade.UserEMail();
    case tcCpUser: return trade.CpUserName();
    case tcCPEmail: return trade.CpUserEmail();
    case tcCpUserID: return trade.CpUserID();
    case tcCpFirm: return trade.CpFirmShort();
    case tcCptyFirmID: return trade.CpFirm() ? trade.CpFirm()->FirmID() : QString();
    // Zero or negative order numbers and matched quantities show as blank cells.
    case tcOrderNo: return trade.OrderNo() > 0 ? QString::number(trade.OrderNo()) : QString();
    case tcMatchQty: return trade.MatchQty() > 0 ? QString::number(trade.MatchQty()) : QString();
    case tcStatusText: return trade.StatusText();
    default: return {};
    }
}

// Typed sort values; a column not listed gives an invalid QVariant, which CellData replaces with
// the display text.
QVariant Raw(const TKoviChatTrade& trade, int column)
{
    switch (column) {
    case tcID: return trade.TradeNo();
    case tcStatus: return int(trade.Status());
    case tcTalkNo: return trade.TalkID();
    case tcEntryDate: return trade.EntryDate();
    case tcTradeDate: return trade.TradeDate();
    case tcOrderNo: return qlonglong(trade.OrderNo());
    case tcMatchQty: return qlonglong(trade.MatchQty());
    default: return {};
    }
}

} // namespace

QString TradeStatusText(int aStatus)
{
    // By status, from trExtracted (1).
    static const TGridTexts texts({
        {"TradeStatusExtracted", "Extracted"},
        {"TradeStatusConfirmed", "Confirmed"},
        {"TradeStatusCancelled", "Cancelled"},
        {"TradeStatusOrderRejected", "Order rejected"},
        {"TradeStatusOrderPlaced", "Order placed"},
        {"TradeStatusWithdrawingOrder", "Withdrawing order..."},
        {"TradeStatusOrderWithdrawn", "Order withdrawn"},
        {"TradeStatusMatched", "Matched"},
    });
    static_assert(kTradeStatusCount == 9, "a text for every trade status");
    // Status 1 reads text 0, so status 2 gives "Confirmed"; 0, negatives and anything from
    // kTradeStatusCount up give an empty text.
    return aStatus > 0 && aStatus < kTradeStatusCount ? texts.Text(aStatus - 1) : QString();
}

QString TradeTalkNumber(int32_t aTalkID)
{
    // The number is padded with zeros to ten digits: 42 gives "ZU0000000042".
    return aTalkID < 1 ? QString() : QStringLiteral("ZU") + QStringLiteral("%1").arg(aTalkID, 10, 10, QLatin1Char('0'));
}

TTradesModel::TTradesModel(QObject* parent) : TObjectGridModel(TradesColumns(), parent)
{
    setObjectName(QStringLiteral("TradesModel"));
}

void TTradesModel::RefreshTrade(const TKoviChatTrade* aTrade)
{
    // Null trades, trades with a negative number and trades without a ticket are not added or
    // refreshed.
    if (aTrade && aTrade->TradeNo() >= 0 && aTrade->HasTicket())
        Refresh(aTrade);
}

QVariant TTradesModel::CellData(const void* aObject, int aColumn, int aRole) const
{
    const auto& trade = *static_cast<const TKoviChatTrade*>(aObject);
    // The object column hands out the trade's address as an integer for display and sorting.
    if (aColumn == ObjectColumn())
        return aRole == Qt::DisplayRole || aRole == KoviRole::Sort ? QVariant(quintptr(aObject)) : QVariant();
    if (aColumn >= tcFirstTicketColumn) {
        const auto& columns = TicketColumns();
        // For example column tcFirstTicketColumn + 2 reads TicketColumns()[2], the pair column; an
        // offset past the table gives nothing.
        const size_t i = size_t(aColumn - tcFirstTicketColumn);
        return i < columns.size() ? TicketCellData(trade.Ticket(), columns[i], aRole) : QVariant();
    }
    switch (aRole) {
    case Qt::DisplayRole: return Text(trade, aColumn);
    case KoviRole::Sort: {
        const QVariant raw = Raw(trade, aColumn);
        return raw.isValid() ? raw : QVariant(Text(trade, aColumn));
    }
    case Qt::ToolTipRole:
        // The tooltip repeats the display text, and there is no tooltip when that text is empty.
        return Text(trade, aColumn).isEmpty() ? QVariant() : QVariant(Text(trade, aColumn));
    default: return {};
    }
}

int TTradesModel::CompareObjects(const void* aA, const void* aB, int aColumn) const
{
    const auto& a = *static_cast<const TKoviChatTrade*>(aA);
    const auto& b = *static_cast<const TKoviChatTrade*>(aB);
    // Gives -1, 0 or 1: the bool of a > b converts to 0 or 1.
    if (aColumn == tcID)
        return a.TradeNo() < b.TradeNo() ? -1 : a.TradeNo() > b.TradeNo();
    // Every other column returns kNoFastCompare.
    return kNoFastCompare;
}
