#pragma once
// The tickets view: one row per captured trade whose ticket has arrived, with its order status.

#include "ui/object_grid_model.h"

class TKoviChatTrade;

enum TTradesColumn : int {
    tcID = 0, tcStatus, tcTalkNo, tcEntryDate, tcTradeDate, tcUser, tcEMail, tcCpUser, tcCPEmail, tcCpUserID,
    tcCpFirmID, tcCpFirm, tcCptyFirmID, tcOrderNo, tcMatchQty, tcStatusText,
    tcFirstTicketColumn,
};

// "Order placed" for trOrderPlaced, in the language shown; empty for an unknown status.
QString TradeStatusText(int aStatus);
// "ZU0000000042"; empty below 1.
QString TradeTalkNumber(int32_t aTalkID);

class TTradesModel : public TObjectGridModel {
public:
    explicit TTradesModel(QObject* parent = nullptr);

    // The trade's row, added when new; a trade without a number or whose ticket has not arrived
    // is left out.
    void RefreshTrade(const TKoviChatTrade* aTrade);
    const TKoviChatTrade* TradeAt(int aRow) const { return static_cast<const TKoviChatTrade*>(ObjectAt(aRow)); }
    int ObjectColumn() const { return columnCount() - 1; }

protected:
    QVariant CellData(const void* aObject, int aColumn, int aRole) const override;
    // The default sort columns compare without building values.
    int CompareObjects(const void* aA, const void* aB, int aColumn) const override;
};
