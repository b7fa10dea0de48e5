/*
 * Shows the trades model in a grid sorted by ticket number, highest first, with hints on the order
 * columns and a helper that turns selected rows into trades.
 */
#include "ui/trades_view.h"

#include <QHeaderView>

TTradesView::TTradesView(QWidget* parent)
    : TGridView(new TTradesModel, {QStringLiteral("TradesGrid"), QStringLiteral("TradesView"), QString(), true, true},
                parent),
      fModel(static_cast<TTradesModel*>(Model()))
{
    // The highest ticket number, usually the latest, comes first.
    View()->sortByColumn(tcID, Qt::DescendingOrder);
    Proxy()->SetSearchCache(true);
    // Hints are set by column name through ColumnOf; a name it does not find gives -1, which
    // setHeaderData rejects.
    const QString hints[][2] = {
        {QStringLiteral("TradesViewOrderNoColumn"), QStringLiteral("QURO order #")},
        {QStringLiteral("TradesViewMatchQtyColumn"), QStringLiteral("QURO matched quantity, lots")},
        {QStringLiteral("TradesViewStatusTextColumn"), QStringLiteral("QURO order status text")},
    };
    for (const auto& hint : hints)
        fModel->setHeaderData(fModel->ColumnOf(hint[0]), Qt::Horizontal, hint[1], Qt::ToolTipRole);
}

std::vector<const TKoviChatTrade*> TTradesView::SelectedTrades() const
{
    std::vector<const TKoviChatTrade*> trades;
    std::vector<int> rows = SelectedSourceRows();
    // With no selected rows the focused row is used; -1 means there is none.
    if (rows.empty() && FocusedSourceRow() >= 0)
        rows.push_back(FocusedSourceRow());
    for (int row : rows)
        if (const TKoviChatTrade* trade = fModel->TradeAt(row))
            trades.push_back(trade);
    return trades;
}
