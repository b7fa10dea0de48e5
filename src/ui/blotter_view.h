#pragma once
// The blotter: every numbered call of the session, newest first, several rows at once.

#include "ui/blotter_model.h"
#include "ui/grid_view.h"

class TBlotterView : public TGridView {
public:
    explicit TBlotterView(QWidget* parent = nullptr);
    TBlotterModel* BlotterModel() const { return fModel; }
    // The talks of the selected rows, else of the focused row.
    std::vector<const TKoviChatTalk*> SelectedTalks() const;

private:
    TBlotterModel* fModel;
};
