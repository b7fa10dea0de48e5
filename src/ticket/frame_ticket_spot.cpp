/*
 * Builds the spot security ticket form and fills in the deal amount from quantity, price and
 * accrued interest as the dealer types. The base frame drives the Do* overrides: DoSetTicket
 * copies ticket items into the fields and DoSaveTicket writes them back. DoEnableFields and
 * DoIsFieldsFilled govern editing and completeness. DoDealTypeChanged moves our requisites through
 * the ticket's temporary copy when the dealer switches deal types.
 */
#include "ticket/frame_ticket_spot.h"

#include "ticket/ticket.h"
#include "ticket/ticket_compute.h"

#include <QLineEdit>

TTicketSpotFrame::TTicketSpotFrame(QWidget* Owner, ITicketFrameHost* Host) : TTicketBaseFrame(Owner, Host)
{
    fSpotDealDateEdit = NewDateEdit("SpotDealDateEdit");
    AddRow(QStringLiteral("Deal date:"), fSpotDealDateEdit);
    fSpotBuySellComboBox = NewBuySellBox("SpotBuySellComboBox");
    AddRow(QStringLiteral("Direction:"), fSpotBuySellComboBox);
    fSpotSecComboBox = NewSecurityLookup("SpotSecComboBox");
    AddRow(QStringLiteral("Security:"), fSpotSecComboBox);
    fSpotQtyEdit = NewQtyEdit("SpotQtyEdit");
    AddRow(QStringLiteral("Number of securities:"), fSpotQtyEdit);
    fSpotPriceEdit = NewPriceEdit("SpotPriceEdit");
    AddRow(QStringLiteral("Price per security:"), fSpotPriceEdit);
    fSpotAccruedEdit = NewValueEdit("SpotAccruedEdit");
    AddRow(QStringLiteral("Accrued interest on delivery date:"), fSpotAccruedEdit);
    fSpotValueEdit = NewValueEdit("SpotValueEdit");
    AddRow(QStringLiteral("Deal amount:"), fSpotValueEdit);
    fSpotSettleDateEdit = NewDateEdit("SpotSettleDateEdit");
    AddRow(QStringLiteral("Security delivery date:"), fSpotSettleDateEdit);
    fSpotPaymentDateEdit = NewDateEdit("SpotPaymentDateEdit");
    AddRow(QStringLiteral("Payment date:"), fSpotPaymentDateEdit);
    // The payment date gets the window colour as its background, which only changes its look;
    // DoEnableFields still enables it like the other negotiated fields.
    QPalette grey = fSpotPaymentDateEdit->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    fSpotPaymentDateEdit->setPalette(grey);
    fSpotSettleCodeComboBox = NewSettleCodeBox("SpotSettleCodeComboBox");
    AddRow(QStringLiteral("Settlement code:"), fSpotSettleCodeComboBox);
    fSpotCurComboBox = NewCurrencyBox("SpotCurComboBox");
    AddRow(QStringLiteral("Settlement currency:"), fSpotCurComboBox);
    fSpotThisDetailsEdit = NewDetailsEdit("SpotThisDetailsEdit");
    AddRow(QStringLiteral("Requisites:"), fSpotThisDetailsEdit);
    fSpotCounterpartyDetailsEdit = NewDetailsEdit("SpotCounterpartyDetailsEdit");
    AddRow(QStringLiteral("Cpty. requisites:"), fSpotCounterpartyDetailsEdit);
    fSpotCounterpartyDetailsEdit->setEnabled(false);

    // SpotQtyEditPropertiesChange, SpotPriceEditPropertiesChange, SpotAccruedEditPropertiesChange.
    for (TcxCurrencyEdit* edit : {fSpotQtyEdit, fSpotPriceEdit, fSpotAccruedEdit})
        connect(edit, &TcxCurrencyEdit::ValueChanged, this, &TTicketSpotFrame::RecalcSpotAmount);
}

void TTicketSpotFrame::RecalcSpotAmount()
{
    // Nothing is recomputed while InSetTicket() is true, so a loaded amount stays as stored. The
    // amount field has no handler of its own, so a typed amount is kept until one of the three
    // inputs changes.
    if (InSetTicket())
        return;
    TDecimal quantity;
    TDecimal price;
    // Quantity and price are required; with either one blank or unreadable, the amount is left
    // unchanged.
    if (!fSpotQtyEdit->GetBcdValue(quantity) || !fSpotPriceEdit->GetBcdValue(price))
        return;
    TDecimal accrued;
    // Accrued interest is optional: an unreadable value is replaced by a default TDecimal instead
    // of stopping the recompute.
    if (!fSpotAccruedEdit->GetBcdValue(accrued))
        accrued = TDecimal();
    // Example: 100 securities at 98.5 with 12.34 accrued give 9850 + 12.34 = 9862.34, which is
    // then passed through Quantize(2).
    fSpotValueEdit->SetAmount((price * quantity + accrued).Quantize(2));
}

void TTicketSpotFrame::DoClearFields()
{
    for (TcxDateEdit* edit : {fSpotDealDateEdit, fSpotSettleDateEdit, fSpotPaymentDateEdit})
        edit->SetTextValue(QString());
    fSpotBuySellComboBox->ClearValue();
    fSpotSecComboBox->clear();
    for (TcxCurrencyEdit* edit : {fSpotQtyEdit, fSpotPriceEdit, fSpotAccruedEdit, fSpotValueEdit})
        edit->SetTextValue(QString());
    fSpotSettleCodeComboBox->ClearValue();
    fSpotCurComboBox->ClearValue();
    fSpotThisDetailsEdit->clear();
    // Our requisites are always cleared, and the counterparty's only when FieldEnabled reports
    // their edit enabled.
    if (FieldEnabled(fSpotCounterpartyDetailsEdit))
        fSpotCounterpartyDetailsEdit->clear();
}

void TTicketSpotFrame::DoDealTypeChanged(bool GainFocus)
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // On focus, our requisites come from the ticket's temporary copy, so text typed under another
    // deal type carries over. On leaving, the current text is stored there.
    if (GainFocus) {
        fSpotThisDetailsEdit->setText(ticket->TmpDetails1());
        fSpotCounterpartyDetailsEdit->setText(ticket->ItemValue(tiTheirDetails));
    } else {
        ticket->SetTmpDetails1(fSpotThisDetailsEdit->text());
    }
}

void TTicketSpotFrame::DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled)
{
    for (QWidget* field : std::initializer_list<QWidget*>{
             fSpotDealDateEdit, fSpotBuySellComboBox, fSpotSecComboBox, fSpotQtyEdit, fSpotPriceEdit,
             fSpotAccruedEdit, fSpotValueEdit, fSpotSettleDateEdit, fSpotPaymentDateEdit, fSpotSettleCodeComboBox,
             fSpotCurComboBox})
        field->setEnabled(aEnabled);
    fSpotThisDetailsEdit->setEnabled(aDetailsEnabled);
    fSpotCounterpartyDetailsEdit->setEnabled(aCpDetailsEnabled);
}

bool TTicketSpotFrame::DoIsFieldsFilled(bool aDetails1Required)
{
    // Accrued interest is the only numeric field not required. Our requisites count only when
    // aDetails1Required is set.
    return fSpotDealDateEdit->Date().isValid() && fSpotBuySellComboBox->HasSelection() &&
           Filled(fSpotSecComboBox->text()) && Filled(fSpotQtyEdit->text()) && Filled(fSpotPriceEdit->text()) &&
           Filled(fSpotValueEdit->text()) && fSpotSettleDateEdit->Date().isValid() &&
           fSpotPaymentDateEdit->Date().isValid() && Filled(fSpotSettleCodeComboBox->Text()) &&
           Filled(fSpotCurComboBox->Text()) && (!aDetails1Required || Filled(fSpotThisDetailsEdit->text()));
}

void TTicketSpotFrame::DoSaveTicket(bool CanEdit)
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // Without CanEdit only the requisites are written. In this frame tiAmount holds the deal
    // amount and tiPrice the price.
    if (CanEdit) {
        SetSide(fSpotBuySellComboBox, ticket);
        ticket->SetItemValue(tiDealDate, fSpotDealDateEdit->GetTextValue());
        ticket->SetItemValue(tiSecName, fSpotSecComboBox->text().trimmed());
        ticket->SetItemValue(tiQuantity, fSpotQtyEdit->GetTextValue());
        ticket->SetItemValue(tiPrice, fSpotPriceEdit->GetTextValue());
        ticket->SetItemValue(tiAccrued, fSpotAccruedEdit->GetTextValue());
        ticket->SetItemValue(tiAmount, fSpotValueEdit->GetTextValue());
        ticket->SetItemValue(tiDeliveryDate, fSpotSettleDateEdit->GetTextValue());
        ticket->SetItemValue(tiPaymentDate, fSpotPaymentDateEdit->GetTextValue());
        ticket->SetItemValue(tiSettlement, fSpotSettleCodeComboBox->Text().trimmed());
        ticket->SetItemValue(tiCurrency, fSpotCurComboBox->Text().trimmed());
    }
    // The item is saved trimmed, while the temporary copy keeps the text as typed.
    ticket->SetItemValue(tiOurDetails, fSpotThisDetailsEdit->text().trimmed());
    ticket->SetTmpDetails1(fSpotThisDetailsEdit->text());
    if (FieldEnabled(fSpotCounterpartyDetailsEdit))
        ticket->SetItemValue(tiTheirDetails, fSpotCounterpartyDetailsEdit->text().trimmed());
}

void TTicketSpotFrame::DoSetTicket()
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    fSpotDealDateEdit->SetTextValue(ticket->ItemValue(tiDealDate));
    fSpotBuySellComboBox->SelectObject(ticket->SellBuy());
    fSpotSecComboBox->setText(ticket->ItemValue(tiSecName));
    fSpotQtyEdit->SetTextValue(ticket->ItemValue(tiQuantity));
    fSpotPriceEdit->SetTextValue(ticket->ItemValue(tiPrice));
    fSpotAccruedEdit->SetTextValue(ticket->ItemValue(tiAccrued));
    fSpotValueEdit->SetTextValue(ticket->ItemValue(tiAmount));
    fSpotSettleDateEdit->SetTextValue(ticket->ItemValue(tiDeliveryDate));
    fSpotPaymentDateEdit->SetTextValue(ticket->ItemValue(tiPaymentDate));
    fSpotSettleCodeComboBox->SetText(ticket->ItemValue(tiSettlement));
    fSpotCurComboBox->SetText(ticket->ItemValue(tiCurrency));
    // DetailsSet chooses between the stored requisites and the temporary copy.
    fSpotThisDetailsEdit->setText(ticket->DetailsSet() ? ticket->ItemValue(tiOurDetails) : ticket->TmpDetails1());
    fSpotCounterpartyDetailsEdit->setText(ticket->ItemValue(tiTheirDetails));
}
