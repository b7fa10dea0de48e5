#pragma once
// The FX deal: side, pair, value, amount in the second currency, settlement date, price and the
// requisites. The amount follows value × price, the price amount / value.

#include "ticket/frame_ticket_base.h"

class TTicketFxFrame : public TTicketBaseFrame {
    Q_OBJECT
public:
    TTicketFxFrame(QWidget* Owner, ITicketFrameHost* Host);

protected:
    void DoClearFields() override;
    void DoDealTypeChanged(bool GainFocus) override;
    void DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled) override;
    bool DoIsFieldsFilled(bool aDetails1Required) override;
    void DoSaveTicket(bool CanEdit) override;
    void DoSetTicket() override;

private:
    void ValueMaskEditChange();
    void AmountMaskEditChange();
    void RateMaskEditChange();
    void RecalcAmount();
    void RecalcRate();

    TTicketComboBox* fFxBuySellComboBox;
    TTicketComboBox* fFxCurPairsComboBox;
    TcxCurrencyEdit* fFxSumMaskEdit;
    TcxCurrencyEdit* fFxCounterCurSumEdit;
    TcxDateEdit* fFxValDateEdit;
    TcxCurrencyEdit* fFxRateMaskEdit;
    QLineEdit* fFxThisDetailsEdit;
    QLineEdit* fFxCounterpartyDetailsEdit;
    bool fChanging = false;
};
