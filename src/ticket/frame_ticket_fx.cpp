/*
 * Lays out the FX ticket form as labelled rows and keeps its three numbers in step with each
 * other. Editing the value recomputes the amount and then the price, editing the amount recomputes
 * the price, and editing the price recomputes the amount. The Do* overrides copy the fields into
 * and out of the ticket that the base frame holds, and they also clear the fields, enable them in
 * groups and check that they are complete. The handlers do nothing while InSetTicket() is set, so
 * loading a ticket leaves its stored figures alone. fChanging stops one handler from reacting to
 * the writes that another handler makes.
 */
#include "ticket/frame_ticket_fx.h"

#include "ticket/ticket.h"
#include "ticket/ticket_compute.h"

#include <QLineEdit>

// Rows appear in the order they are added. The counterparty requisites start disabled, and
// DoEnableFields decides their state after that. While they are disabled they are neither cleared
// nor saved.
TTicketFxFrame::TTicketFxFrame(QWidget* Owner, ITicketFrameHost* Host) : TTicketBaseFrame(Owner, Host)
{
    fFxBuySellComboBox = NewBuySellBox("FxBuySellComboBox");
    AddRow(QStringLiteral("Direction:"), fFxBuySellComboBox);
    fFxCurPairsComboBox = NewPairBox("FxCurPairsComboBox");
    AddRow(QStringLiteral("Pair:"), fFxCurPairsComboBox);
    fFxSumMaskEdit = NewValueEdit("FxSumMaskEdit");
    AddRow(QStringLiteral("Value:"), fFxSumMaskEdit);
    fFxCounterCurSumEdit = NewValueEdit("FxCounterCurSumEdit");
    AddRow(QStringLiteral("Amount:"), fFxCounterCurSumEdit);
    fFxValDateEdit = NewDateEdit("FxValDateEdit");
    AddRow(QStringLiteral("Settlement date:"), fFxValDateEdit);
    fFxRateMaskEdit = NewPriceEdit("FxRateMaskEdit");
    AddRow(QStringLiteral("Price:"), fFxRateMaskEdit);
    fFxThisDetailsEdit = NewDetailsEdit("FxThisDetailsEdit");
    AddRow(QStringLiteral("Requisites:"), fFxThisDetailsEdit);
    fFxCounterpartyDetailsEdit = NewDetailsEdit("FxCounterpartyDetailsEdit");
    AddRow(QStringLiteral("Cpty. requisites:"), fFxCounterpartyDetailsEdit);
    fFxCounterpartyDetailsEdit->setEnabled(false);

    // Only the three numeric edits start a recalculation. Changes to the side, pair, date or
    // requisites do not.
    connect(fFxSumMaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketFxFrame::ValueMaskEditChange);
    connect(fFxCounterCurSumEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketFxFrame::AmountMaskEditChange);
    connect(fFxRateMaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketFxFrame::RateMaskEditChange);
}

// Both the value and the price must parse. If either is empty or unreadable, the amount keeps its
// current text. Example: a value of 1,000,000 at a price of 1.25 gives an amount of 1,250,000.
void TTicketFxFrame::RecalcAmount()
{
    TDecimal value;
    TDecimal price;
    if (fFxSumMaskEdit->GetBcdValue(value) && fFxRateMaskEdit->GetBcdValue(price))
        fFxCounterCurSumEdit->SetAmount(AmountOf(value, price));
}

// When either input is missing, or PriceOf gives no result, the price field keeps its current
// text. Example: an amount of 2,500 for a value of 2,000 gives a price of 1.25.
void TTicketFxFrame::RecalcRate()
{
    TDecimal value;
    TDecimal amount;
    if (fFxSumMaskEdit->GetBcdValue(value) && fFxCounterCurSumEdit->GetBcdValue(amount)) {
        if (const std::optional<TDecimal> price = PriceOf(amount, value))
            fFxRateMaskEdit->SetTextValue(price->ToString());
    }
}

// The amount is settled first and the price second. With a price present, the price is then
// rewritten from the new amount. With the price empty, RecalcAmount does nothing and the price
// comes from the existing amount instead.
void TTicketFxFrame::ValueMaskEditChange()
{
    if (InSetTicket() || fChanging)
        return;
    // The scope is given fChanging for the rest of the handler. If the writes below raise change
    // signals, the handlers hit the early return instead of starting another round.
    TChangingScope changing(fChanging);
    RecalcAmount();
    RecalcRate();
}

void TTicketFxFrame::AmountMaskEditChange()
{
    if (InSetTicket() || fChanging)
        return;
    TChangingScope changing(fChanging);
    RecalcRate();
}

void TTicketFxFrame::RateMaskEditChange()
{
    if (InSetTicket() || fChanging)
        return;
    TChangingScope changing(fChanging);
    RecalcAmount();
}

void TTicketFxFrame::DoClearFields()
{
    fFxBuySellComboBox->ClearValue();
    fFxCurPairsComboBox->ClearValue();
    fFxSumMaskEdit->SetTextValue(QString());
    fFxCounterCurSumEdit->SetTextValue(QString());
    fFxRateMaskEdit->SetTextValue(QString());
    fFxValDateEdit->SetTextValue(QString());
    fFxThisDetailsEdit->clear();
    // A disabled counterparty field keeps its text.
    if (FieldEnabled(fFxCounterpartyDetailsEdit))
        fFxCounterpartyDetailsEdit->clear();
}

void TTicketFxFrame::DoDealTypeChanged(bool GainFocus)
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // When the frame gains focus through a deal-type switch, the own requisites come from the
    // ticket's temporary slot. When it loses focus, they are written back to that slot, so text
    // typed in one deal type's frame carries into the next.
    if (GainFocus) {
        fFxThisDetailsEdit->setText(ticket->TmpDetails1());
        fFxCounterpartyDetailsEdit->setText(ticket->ItemValue(tiTheirDetails));
    } else {
        ticket->SetTmpDetails1(fFxThisDetailsEdit->text());
    }
}

void TTicketFxFrame::DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled)
{
    for (QWidget* field : std::initializer_list<QWidget*>{fFxBuySellComboBox, fFxCurPairsComboBox, fFxSumMaskEdit,
                                                          fFxCounterCurSumEdit, fFxValDateEdit, fFxRateMaskEdit})
        field->setEnabled(aEnabled);
    fFxThisDetailsEdit->setEnabled(aDetailsEnabled);
    fFxCounterpartyDetailsEdit->setEnabled(aCpDetailsEnabled);
}

// Counterparty requisites are never checked. The own requisites count only when aDetails1Required
// is true.
bool TTicketFxFrame::DoIsFieldsFilled(bool aDetails1Required)
{
    return fFxBuySellComboBox->HasSelection() && Filled(fFxCurPairsComboBox->Text()) &&
           Filled(fFxSumMaskEdit->text()) && Filled(fFxCounterCurSumEdit->text()) && fFxValDateEdit->Date().isValid() &&
           Filled(fFxRateMaskEdit->text()) && (!aDetails1Required || Filled(fFxThisDetailsEdit->text()));
}

void TTicketFxFrame::DoSaveTicket(bool CanEdit)
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // Without CanEdit, only the requisites are written, and the deal terms stored in the ticket
    // stay as they were.
    if (CanEdit) {
        SetSide(fFxBuySellComboBox, ticket);
        ticket->SetItemValue(tiCurrency, fFxCurPairsComboBox->Text());
        ticket->SetItemValue(tiSum1, fFxSumMaskEdit->GetTextValue());
        ticket->SetItemValue(tiSum1CC, fFxCounterCurSumEdit->GetTextValue());
        ticket->SetItemValue(tiDate1, fFxValDateEdit->GetTextValue());
        ticket->SetItemValue(tiRate, fFxRateMaskEdit->GetTextValue());
    }
    ticket->SetItemValue(tiOurDetails, fFxThisDetailsEdit->text());
    ticket->SetTmpDetails1(fFxThisDetailsEdit->text());
    // Disabled counterparty requisites leave the ticket's stored value untouched.
    if (FieldEnabled(fFxCounterpartyDetailsEdit))
        ticket->SetItemValue(tiTheirDetails, fFxCounterpartyDetailsEdit->text());
}

void TTicketFxFrame::DoSetTicket()
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    fFxBuySellComboBox->SelectObject(ticket->SellBuy());
    fFxCurPairsComboBox->SetText(ticket->ItemValue(tiCurrency));
    fFxSumMaskEdit->SetTextValue(ticket->ItemValue(tiSum1));
    fFxCounterCurSumEdit->SetTextValue(ticket->ItemValue(tiSum1CC));
    fFxValDateEdit->SetTextValue(ticket->ItemValue(tiDate1));
    fFxRateMaskEdit->SetTextValue(ticket->ItemValue(tiRate));
    // A ticket with details set shows its saved requisites. Otherwise it shows the temporary text
    // kept across deal-type switches.
    fFxThisDetailsEdit->setText(ticket->DetailsSet() ? ticket->ItemValue(tiOurDetails) : ticket->TmpDetails1());
    fFxCounterpartyDetailsEdit->setText(ticket->ItemValue(tiTheirDetails));
}
