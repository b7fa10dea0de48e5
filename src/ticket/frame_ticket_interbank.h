#pragma once
// The interbank loan: lend or borrow, currency, rate, loan value, settlement, return and interest
// dates, interest, day-count base and the requisites. The interest follows value, rate, dates
// and base.

#include "ticket/frame_ticket_base.h"

class TTicketInterbankFrame : public TTicketBaseFrame {
    Q_OBJECT
public:
    TTicketInterbankFrame(QWidget* Owner, ITicketFrameHost* Host);

protected:
    void DoClearFields() override;
    void DoDealTypeChanged(bool GainFocus) override;
    void DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled) override;
    bool DoIsFieldsFilled(bool aDetails1Required) override;
    void DoSaveTicket(bool CanEdit) override;
    void DoSetTicket() override;

private:
    void RecalcInterest();

    TTicketComboBox* fIbLendBorrowComboBox;
    TTicketComboBox* fIbCurComboBox;
    TcxCurrencyEdit* fIbRateMaskEdit;
    TcxCurrencyEdit* fIbSumMaskEdit;
    TcxDateEdit* fIbProvDateEdit;
    TcxDateEdit* fIbRepayDateEdit;
    TcxDateEdit* fIbIntPayDateEdit;
    TcxCurrencyEdit* fIbProcSumMaskEdit;
    TTicketComboBox* fIbBaseComboBox;
    QLineEdit* fIbThisDetailsEdit;
    QLineEdit* fIbCounterpartyDetailsEdit;
};
