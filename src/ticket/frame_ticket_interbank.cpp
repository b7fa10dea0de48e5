/*
 * Lays out the interbank loan ticket form and keeps its interest figure in step with the loan
 * terms. A change to the value, rate, settlement date, return date or base recomputes the interest
 * value in the deal currency. The interest payment date is saved, loaded and cleared with the
 * other fields, but it takes no part in that computation. The Do* overrides move the fields into
 * and out of the ticket, with each term in its own ticket item.
 */
#include "ticket/frame_ticket_interbank.h"

#include "ticket/ticket.h"
#include "ticket/ticket_compute.h"

#include <QLineEdit>

// The counterparty requisites start disabled and stay that way until DoEnableFields is given
// aCpDetailsEnabled.
TTicketInterbankFrame::TTicketInterbankFrame(QWidget* Owner, ITicketFrameHost* Host) : TTicketBaseFrame(Owner, Host)
{
    fIbLendBorrowComboBox = NewBorrowLendBox("IbLendBorrowComboBox");
    AddRow(QStringLiteral("Direction:"), fIbLendBorrowComboBox);
    fIbCurComboBox = NewCurrencyBox("IbCurComboBox");
    AddRow(QStringLiteral("Currency:"), fIbCurComboBox);
    fIbRateMaskEdit = NewRateEdit("IbRateMaskEdit");
    AddRow(QStringLiteral("Rate, %:"), fIbRateMaskEdit);
    fIbSumMaskEdit = NewValueEdit("IbSumMaskEdit");
    AddRow(QStringLiteral("Loan value:"), fIbSumMaskEdit);
    fIbProvDateEdit = NewDateEdit("IbProvDateEdit");
    AddRow(QStringLiteral("Settlement date:"), fIbProvDateEdit);
    fIbRepayDateEdit = NewDateEdit("IbRepayDateEdit");
    AddRow(QStringLiteral("Return date:"), fIbRepayDateEdit);
    fIbIntPayDateEdit = NewDateEdit("IbIntPayDateEdit");
    AddRow(QStringLiteral("Interest date:"), fIbIntPayDateEdit);
    fIbProcSumMaskEdit = NewValueEdit("IbProcSumMaskEdit");
    AddRow(QStringLiteral("Interest value in deal currency:"), fIbProcSumMaskEdit);
    fIbBaseComboBox = NewBaseBox("IbBaseComboBox");
    AddRow(QStringLiteral("Base:"), fIbBaseComboBox);
    fIbThisDetailsEdit = NewDetailsEdit("IbThisDetailsEdit");
    AddRow(QStringLiteral("Requisites:"), fIbThisDetailsEdit);
    fIbCounterpartyDetailsEdit = NewDetailsEdit("IbCounterpartyDetailsEdit");
    AddRow(QStringLiteral("Cpty. requisites:"), fIbCounterpartyDetailsEdit);
    fIbCounterpartyDetailsEdit->setEnabled(false);

    // IbSumMaskEditPropertiesChange, IbRateMaskEditPropertiesChange, IbProvDateEditPropertiesChange,
    // IbRepayDateEditPropertiesChange, IbLBaseComboBoxPropertiesChange: all recompute the interest.
    connect(fIbSumMaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketInterbankFrame::RecalcInterest);
    connect(fIbRateMaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketInterbankFrame::RecalcInterest);
    connect(fIbProvDateEdit, &TcxDateEdit::ValueChanged, this, &TTicketInterbankFrame::RecalcInterest);
    connect(fIbRepayDateEdit, &TcxDateEdit::ValueChanged, this, &TTicketInterbankFrame::RecalcInterest);
    connect(fIbBaseComboBox, &TTicketComboBox::ValueChanged, this, &TTicketInterbankFrame::RecalcInterest);
}

// Only the InSetTicket guard is needed here. The result goes to the interest edit, which is not
// wired to any handler, so writing it starts no chain of recalculations.
void TTicketInterbankFrame::RecalcInterest()
{
    if (InSetTicket())
        return;
    TDecimal amount;
    double rate = 0;
    QDate start;
    QDate end;
    // The value, the rate (read as a double) and both dates must all parse. If any of them does
    // not, the interest keeps its current text.
    if (!fIbSumMaskEdit->GetBcdValue(amount) || !fIbRateMaskEdit->GetDoubleValue(rate) ||
        !fIbProvDateEdit->GetDateValue(start) || !fIbRepayDateEdit->GetDateValue(end))
        return;
    // The base text and both dates go to InterestFactor along with the rate. An empty result also
    // leaves the interest untouched.
    if (const std::optional<TDecimal> factor = InterestFactor(rate, fIbBaseComboBox->Text(), start, end))
        fIbProcSumMaskEdit->SetAmount(InterestOf(amount, *factor));
}

void TTicketInterbankFrame::DoClearFields()
{
    fIbLendBorrowComboBox->ClearValue();
    fIbCurComboBox->ClearValue();
    for (TcxCurrencyEdit* edit : {fIbRateMaskEdit, fIbSumMaskEdit, fIbProcSumMaskEdit})
        edit->SetTextValue(QString());
    for (TcxDateEdit* edit : {fIbProvDateEdit, fIbRepayDateEdit, fIbIntPayDateEdit})
        edit->SetTextValue(QString());
    fIbBaseComboBox->ClearValue();
    fIbThisDetailsEdit->clear();
    // A disabled counterparty field keeps its text.
    if (FieldEnabled(fIbCounterpartyDetailsEdit))
        fIbCounterpartyDetailsEdit->clear();
}

void TTicketInterbankFrame::DoDealTypeChanged(bool GainFocus)
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // When the frame gains focus, the requisites come from the ticket's temporary slot, and an
    // empty base is set to "ACTUAL". When it loses focus, the typed requisites go back into that
    // slot, so they survive a switch of deal type.
    if (GainFocus) {
        fIbThisDetailsEdit->setText(ticket->TmpDetails1());
        fIbCounterpartyDetailsEdit->setText(ticket->ItemValue(tiTheirDetails));
        if (fIbBaseComboBox->Text().isEmpty())
            fIbBaseComboBox->SetText(QStringLiteral("ACTUAL"));
    } else {
        ticket->SetTmpDetails1(fIbThisDetailsEdit->text());
    }
}

void TTicketInterbankFrame::DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled)
{
    for (QWidget* field : std::initializer_list<QWidget*>{fIbLendBorrowComboBox, fIbCurComboBox, fIbRateMaskEdit,
                                                          fIbSumMaskEdit, fIbProvDateEdit, fIbRepayDateEdit,
                                                          fIbIntPayDateEdit, fIbProcSumMaskEdit, fIbBaseComboBox})
        field->setEnabled(aEnabled);
    fIbThisDetailsEdit->setEnabled(aDetailsEnabled);
    fIbCounterpartyDetailsEdit->setEnabled(aCpDetailsEnabled);
}

// The interest date is not required, unlike the settlement and return dates. The base must have a
// selection. Counterparty requisites are never checked.
bool TTicketInterbankFrame::DoIsFieldsFilled(bool aDetails1Required)
{
    return fIbLendBorrowComboBox->HasSelection() && Filled(fIbCurComboBox->Text()) && Filled(fIbRateMaskEdit->text()) &&
           Filled(fIbSumMaskEdit->text()) && fIbProvDateEdit->Date().isValid() && fIbRepayDateEdit->Date().isValid() &&
           Filled(fIbProcSumMaskEdit->text()) && fIbBaseComboBox->HasSelection() &&
           (!aDetails1Required || Filled(fIbThisDetailsEdit->text()));
}

void TTicketInterbankFrame::DoSaveTicket(bool CanEdit)
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // In this frame tiRate holds the percentage rate, tiSum2 the interest value and tiDate3 the
    // interest date. Without CanEdit, only the requisites are written.
    if (CanEdit) {
        SetSide(fIbLendBorrowComboBox, ticket);
        ticket->SetItemValue(tiCurrency, fIbCurComboBox->Text());
        ticket->SetItemValue(tiRate, fIbRateMaskEdit->GetTextValue());
        ticket->SetItemValue(tiSum1, fIbSumMaskEdit->GetTextValue());
        ticket->SetItemValue(tiSum2, fIbProcSumMaskEdit->GetTextValue());
        ticket->SetItemValue(tiDate1, fIbProvDateEdit->GetTextValue());
        ticket->SetItemValue(tiDate2, fIbRepayDateEdit->GetTextValue());
        ticket->SetItemValue(tiDate3, fIbIntPayDateEdit->GetTextValue());
        ticket->SetItemValue(tiBase, fIbBaseComboBox->Text());
    }
    ticket->SetItemValue(tiOurDetails, fIbThisDetailsEdit->text());
    ticket->SetTmpDetails1(fIbThisDetailsEdit->text());
    // Disabled counterparty requisites leave the ticket's stored value untouched.
    if (FieldEnabled(fIbCounterpartyDetailsEdit))
        ticket->SetItemValue(tiTheirDetails, fIbCounterpartyDetailsEdit->text());
}

void TTicketInterbankFrame::DoSetTicket()
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // The lend or borrow side is loaded from the same SellBuy() field that the FX frames use for
    // their direction.
    fIbLendBorrowComboBox->SelectObject(ticket->SellBuy());
    fIbCurComboBox->SetText(ticket->ItemValue(tiCurrency));
    fIbRateMaskEdit->SetTextValue(ticket->ItemValue(tiRate));
    fIbSumMaskEdit->SetTextValue(ticket->ItemValue(tiSum1));
    fIbProcSumMaskEdit->SetTextValue(ticket->ItemValue(tiSum2));
    fIbProvDateEdit->SetTextValue(ticket->ItemValue(tiDate1));
    fIbRepayDateEdit->SetTextValue(ticket->ItemValue(tiDate2));
    fIbIntPayDateEdit->SetTextValue(ticket->ItemValue(tiDate3));
    fIbBaseComboBox->SetText(ticket->ItemValue(tiBase));
    // Saved requisites are shown once the ticket has details set. Otherwise the temporary text
    // kept across deal-type switches is shown.
    fIbThisDetailsEdit->setText(ticket->DetailsSet() ? ticket->ItemValue(tiOurDetails) : ticket->TmpDetails1());
    fIbCounterpartyDetailsEdit->setText(ticket->ItemValue(tiTheirDetails));
}
