#pragma once
// The FX swap: side, pair, the two legs' values and amounts, the pair of settlement dates and of
// prices, the swap difference (typed in points or in price units) and two sets of requisites.
// The value and amount captions name the pair's currencies.

#include "ticket/frame_ticket_base.h"

class QLabel;

// "Text, currency:" split into its text and its default currency (after the first ",").
struct TSplitCaption {
    QString Text;
    QString Currency;
};
TSplitCaption SplitCaption(const QString& Caption);
// The caption's text with ", currency:" or ":" alone without a currency.
QString CurrencyCaption(const QString& Caption, const QString& Currency);

class TTicketFxSwapFrame : public TTicketBaseFrame {
    Q_OBJECT
public:
    TTicketFxSwapFrame(QWidget* Owner, ITicketFrameHost* Host);

protected:
    void InitRepository() override;
    void CaptionsLocalized() override;
    void DoClearFields() override;
    void DoDealTypeChanged(bool GainFocus) override;
    void DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled) override;
    bool DoIsFieldsFilled(bool aDetails1Required) override;
    void DoSaveTicket(bool CanEdit) override;
    void DoSetTicket() override;

private:
    void Value1MaskEditChange();
    void Amoun1MaskEditChange();
    void Value2MaskEditChange();
    void Amount2MaskEditChange();
    void Rate1MaskEditChange();
    void Rate2MaskEditChange();
    void DiffMaskEditChange();
    void SwapDiffMaskEditExit();
    void CurComboBoxChange();

    void RecalcAmount1();
    void RecalcAmount2();
    void RecalcRate1();
    void RecalcRate2();
    void RecalcSwapDiff();
    bool SwapDiffNeedsScaling(const TDecimal& d) const;
    void ApplySwapDiff();
    QString ValueCurrency() const;
    QString AmountCurrency() const;
    bool Quiet() const { return InSetTicket() != 0 || fChanging; }

    TTicketComboBox* fBuySellComboBox;
    TTicketComboBox* fCurComboBox;
    TcxCurrencyEdit* fValue1MaskEdit;
    TcxCurrencyEdit* fAmount1MaskEdit;
    TcxCurrencyEdit* fValue2MaskEdit;
    TcxCurrencyEdit* fAmount2MaskEdit;
    TcxDateEdit* fValDate1DateEdit;
    TcxDateEdit* fValDate2DateEdit;
    TcxCurrencyEdit* fRate1MaskEdit;
    TcxCurrencyEdit* fRate2MaskEdit;
    TcxCurrencyEdit* fSwapDiffMaskEdit;
    QLineEdit* fDetails1Edit;
    QLineEdit* fDetails2Edit;
    QLineEdit* fCpDetails1Edit;
    QLineEdit* fCpDetails2Edit;
    QLabel* fValue1Label;
    QLabel* fAmount1Label;
    QLabel* fValue2Label;
    QLabel* fAmount2Label;

    bool fChanging = false;
    QString sValueCurrency;
    QString sAmountCurrency;
};
