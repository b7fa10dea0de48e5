#pragma once
// The spot deal in a security: deal date, side, security, quantity, price, accrued interest,
// deal amount, delivery and payment dates, settlement code and currency, requisites. The deal
// amount follows price × quantity + accrued interest.

#include "ticket/frame_ticket_base.h"

class TTicketSpotFrame : public TTicketBaseFrame {
    Q_OBJECT
public:
    TTicketSpotFrame(QWidget* Owner, ITicketFrameHost* Host);

protected:
    void DoClearFields() override;
    void DoDealTypeChanged(bool GainFocus) override;
    void DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled) override;
    bool DoIsFieldsFilled(bool aDetails1Required) override;
    void DoSaveTicket(bool CanEdit) override;
    void DoSetTicket() override;

private:
    void RecalcSpotAmount();

    TcxDateEdit* fSpotDealDateEdit;
    TTicketComboBox* fSpotBuySellComboBox;
    TSecurityLookupEdit* fSpotSecComboBox;
    TcxCurrencyEdit* fSpotQtyEdit;
    TcxCurrencyEdit* fSpotPriceEdit;
    TcxCurrencyEdit* fSpotAccruedEdit;
    TcxCurrencyEdit* fSpotValueEdit;
    TcxDateEdit* fSpotSettleDateEdit;
    TcxDateEdit* fSpotPaymentDateEdit;
    TTicketComboBox* fSpotSettleCodeComboBox;
    TTicketComboBox* fSpotCurComboBox;
    QLineEdit* fSpotThisDetailsEdit;
    QLineEdit* fSpotCounterpartyDetailsEdit;
};
