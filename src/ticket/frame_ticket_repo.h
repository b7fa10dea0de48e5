#pragma once
// The repo deal: a security sold and bought back. Common terms (side, security, quantity, price,
// currencies, rate, term, start discount, reinvestment, base), the two legs (deal and return
// dates and amounts, delivery dates, accrued interest, cross rates, settlement codes), the
// revaluation flags with their levels and two sets of requisites. Written values start the
// handlers of the fields they land in: a new deal date moves the return date, which recomputes
// the return amount.

#include "ticket/frame_ticket_base.h"

class QCheckBox;

class TTicketRepoFrame : public TTicketBaseFrame {
    Q_OBJECT
public:
    TTicketRepoFrame(QWidget* Owner, ITicketFrameHost* Host);

protected:
    void DoClearFields() override;
    void DoDealTypeChanged(bool GainFocus) override;
    void DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled) override;
    bool DoIsFieldsFilled(bool aDetails1Required) override;
    void DoSaveTicket(bool CanEdit) override;
    void DoSetTicket() override;

private:
    void RepoQtyEditPropertiesChange();
    void RepoAmountEditPropertiesChange();
    void RepoCurr1ComboBoxPropertiesChange();
    void RepoCurr2ComboBoxPropertiesChange();
    void RepoValue1EditPropertiesChange();
    void RepoRateEditPropertiesChange();
    void RepoBaseComboBoxPropertiesChange();
    void RepoPaymentDate1EditPropertiesChange();
    void RepoPaymentDate2EditPropertiesChange();
    void RepoDeliveryDate1EditPropertiesChange();
    void RepoTermEditPropertiesChange();
    void RepoUpperRevalCheckBoxPropertiesChange();
    void RepoLowerRevalCheckBoxPropertiesChange();

    void RecalcRepoValue1();
    void RecalcReturnAmount();
    void RecalcReturnDate();
    void RecalcDeliveryDate2();
    void DefaultSettlementCurrency();
    void RecalcCrossRates();
    void UpdateLevelFields();
    bool CurrenciesDiffer() const;
    QCheckBox* NewCheckBox(const char* Name);

    TTicketComboBox* fRepoBuySellComboBox;
    TSecurityLookupEdit* fRepoSecComboBox;
    TcxCurrencyEdit* fRepoQtyEdit;
    TcxCurrencyEdit* fRepoAmountEdit;
    TTicketComboBox* fRepoCurr1ComboBox;
    TTicketComboBox* fRepoCurr2ComboBox;
    TcxCurrencyEdit* fRepoAccInt1Edit;
    TcxCurrencyEdit* fRepoAccInt2Edit;
    TcxCurrencyEdit* fRepoValue1Edit;
    TcxDateEdit* fRepoPaymentDate1Edit;
    TcxDateEdit* fRepoDeliveryDate1Edit;
    TcxDateEdit* fRepoDeliveryDate2Edit;
    TcxCurrencyEdit* fRepoCrossRate1Edit;
    TcxCurrencyEdit* fRepoCrossRate2Edit;
    TTicketComboBox* fRepoSettleCode1ComboBox;
    TTicketComboBox* fRepoSettleCode2ComboBox;
    TcxCurrencyEdit* fRepoValue2Edit;
    TcxDateEdit* fRepoPaymentDate2Edit;
    TcxCurrencyEdit* fRepoRateEdit;
    TcxCurrencyEdit* fRepoTermEdit;
    TcxCurrencyEdit* fRepoWarrantyEdit;
    QCheckBox* fRepoReinvestCheckBox;
    QCheckBox* fRepoUpperRevalCheckBox;
    QCheckBox* fRepoLowerRevalCheckBox;
    TcxCurrencyEdit* fRepoUpperLevelEdit;
    TcxCurrencyEdit* fRepoLowerLevelEdit;
    TTicketComboBox* fRepoBaseComboBox;
    QLineEdit* fRepoThisDetailsEdit;
    QLineEdit* fRepoThisDetailsEdit2;
    QLineEdit* fRepoCounterpartyDetailsEdit;
    QLineEdit* fRepoCounterpartyDetailsEdit2;
    bool fNegotiatedEnabled = true;
    // The settlement currency was filled from the deal currency and the dealer has not changed it.
    bool fCurr2Follows = false;
};
