#pragma once
// The ticket columns the blotter and the tickets view share: one per ticket item, named with the
// view's prefix ("BlotterViewCurrColumn", "TradesViewCurrColumn"), shown as the item's display
// text and sorted by its stored value.

#include "ticket/ticket_codes.h"
#include "ui/view_columns.h"

#include <QVariant>

class TKoviChatTicket;

struct TTicketColumn {
    const char* Suffix; // after the view's prefix: "DealTypeColumn"
    const char* Caption;
    TTicketItem Item;
    enum TKind : uint8_t { tcText, tcNumber, tcDate } Kind;
};

const std::vector<TTicketColumn>& TicketColumns();
// The column definitions in their designed order, for a view prefix.
std::vector<TColumnDef> TicketColumnDefs(const QString& aPrefix);
// A ticket cell for a role (display, sort, alignment); a null ticket gives nothing.
QVariant TicketCellData(const TKoviChatTicket* aTicket, const TTicketColumn& aColumn, int aRole);
// "FX SWAP" for FXSWAP; empty for the unknown deal type.
QString DealTypeText(TDealType aDealType);
