#pragma once
// The tickets: captured trades with their order status, highest number first, several at once.

#include "ui/grid_view.h"
#include "ui/trades_model.h"

class TTradesView : public TGridView {
public:
    explicit TTradesView(QWidget* parent = nullptr);
    TTradesModel* TradesModel() const { return fModel; }
    // The trades of the selected rows, else of the focused row.
    std::vector<const TKoviChatTrade*> SelectedTrades() const;

private:
    TTradesModel* fModel;
};
