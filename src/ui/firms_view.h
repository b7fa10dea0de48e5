#pragma once
// The contacts: firms with their online state, a find box that filters as the dealer types, and
// Begin Negotiation on double click or Enter.

#include "ui/firms_model.h"
#include "ui/grid_view.h"

class TFirmsView : public TGridView {
    Q_OBJECT
public:
    explicit TFirmsView(QWidget* parent = nullptr);
    TFirmsModel* FirmsModel() const { return fModel; }
    // The firm index of the focused row; -1 without one.
    int FocusedFirm() const { return FocusedSourceRow(); }

Q_SIGNALS:
    // Double click or Enter on a firm.
    void beginNegotiation(int aFirmIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFirmsModel* fModel;
};
