/*
 * Lays out the FX swap ticket form and keeps its two legs and the swap difference consistent as
 * any of them is edited. Each leg follows the same value, amount and price relation as the spot
 * frame. The second price is the first price plus the difference, and edits to the first leg flow
 * on into the second leg. A difference typed as points is divided by 10,000 while its field has
 * focus, and it is rewritten as a price difference when the field is left or the ticket is saved.
 * The value and amount captions are rebuilt to carry the selected pair's currencies.
 */
#include "ticket/frame_ticket_fxswap.h"

#include "ticket/ticket.h"
#include "ticket/ticket_compute.h"
#include "ticket/ticket_values.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

// Example: "First part value, USD:" is trimmed, loses its trailing colon and splits at the first
// comma into "First part value" and "USD". "Prices:" has no comma, so it yields "Prices" with an
// empty currency.
TSplitCaption SplitCaption(const QString& Caption)
{
    QString text = Caption.trimmed();
    if (text.endsWith(u':'))
        text.chop(1);
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return {text, QString()};
    return {text.left(comma), text.mid(comma + 1).trimmed()};
}

// Keeping only Text drops any currency the caption already had, so repeated calls replace the
// currency rather than add another. Example: "First part value, USD:" with "EUR" becomes "First
// part value, EUR:", and with an empty currency it becomes "First part value:".
QString CurrencyCaption(const QString& Caption, const QString& Currency)
{
    const QString text = SplitCaption(Caption).Text;
    if (Currency.isEmpty())
        return text + u':';
    return text + QLatin1String(", ") + Currency + u':';
}

// Only the four value and amount labels are kept, because these are the captions CurComboBoxChange
// rewrites. Dates share one row and prices share another. Both counterparty requisites start
// disabled.
TTicketFxSwapFrame::TTicketFxSwapFrame(QWidget* Owner, ITicketFrameHost* Host) : TTicketBaseFrame(Owner, Host)
{
    fBuySellComboBox = NewSwapBuySellBox("BuySellComboBox");
    AddRow(QStringLiteral("Direction:"), fBuySellComboBox);
    fCurComboBox = NewPairBox("CurComboBox");
    AddRow(QStringLiteral("Pair:"), fCurComboBox);
    fValue1MaskEdit = NewValueEdit("Value1MaskEdit");
    fValue1Label = AddRow(QStringLiteral("First part value:"), fValue1MaskEdit);
    fAmount1MaskEdit = NewValueEdit("Amount1MaskEdit");
    fAmount1Label = AddRow(QStringLiteral("First part amount:"), fAmount1MaskEdit);
    fValue2MaskEdit = NewValueEdit("Value2MaskEdit");
    fValue2Label = AddRow(QStringLiteral("Second part value:"), fValue2MaskEdit);
    fAmount2MaskEdit = NewValueEdit("Amount2MaskEdit");
    fAmount2Label = AddRow(QStringLiteral("Second part amount:"), fAmount2MaskEdit);
    fValDate1DateEdit = NewDateEdit("ValDate1DateEdit");
    fValDate2DateEdit = NewDateEdit("ValDate2DateEdit");
    AddPairRow(QStringLiteral("Settlement dates:"), fValDate1DateEdit, fValDate2DateEdit);
    fRate1MaskEdit = NewPriceEdit("Rate1MaskEdit");
    fRate2MaskEdit = NewPriceEdit("Rate2MaskEdit");
    AddPairRow(QStringLiteral("Prices:"), fRate1MaskEdit, fRate2MaskEdit);
    fSwapDiffMaskEdit = NewSwapEdit("SwapDiffMaskEdit");
    AddRow(QStringLiteral("Swap-difference:"), fSwapDiffMaskEdit);
    fDetails1Edit = NewDetailsEdit("Details1Edit");
    AddRow(QStringLiteral("Requisites:"), fDetails1Edit);
    fDetails2Edit = NewDetailsEdit("Details2Edit");
    AddRow(QStringLiteral("Requisites 2:"), fDetails2Edit);
    fCpDetails1Edit = NewDetailsEdit("CpDetails1Edit");
    AddRow(QStringLiteral("Cpty. requisites:"), fCpDetails1Edit);
    fCpDetails2Edit = NewDetailsEdit("CpDetails2Edit");
    AddRow(QStringLiteral("Cpty. requisites 2:"), fCpDetails2Edit);
    fCpDetails1Edit->setEnabled(false);
    fCpDetails2Edit->setEnabled(false);

    // Every numeric edit is wired, along with leaving the difference field and changing the pair.
    // The dates and the side are not wired.
    connect(fValue1MaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketFxSwapFrame::Value1MaskEditChange);
    connect(fAmount1MaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketFxSwapFrame::Amoun1MaskEditChange);
    connect(fValue2MaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketFxSwapFrame::Value2MaskEditChange);
    connect(fAmount2MaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketFxSwapFrame::Amount2MaskEditChange);
    connect(fRate1MaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketFxSwapFrame::Rate1MaskEditChange);
    connect(fRate2MaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketFxSwapFrame::Rate2MaskEditChange);
    connect(fSwapDiffMaskEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketFxSwapFrame::DiffMaskEditChange);
    connect(fSwapDiffMaskEdit, &TcxCurrencyEdit::Exited, this, &TTicketFxSwapFrame::SwapDiffMaskEditExit);
    connect(fCurComboBox, &TTicketComboBox::ValueChanged, this, &TTicketFxSwapFrame::CurComboBoxChange);
}

// Whatever currency the current first-leg captions carry after their comma becomes the fallback
// for a pair without a slash. The captions are then rewritten for the selected pair.
void TTicketFxSwapFrame::InitRepository()
{
    sValueCurrency = SplitCaption(fValue1Label->text()).Currency;
    sAmountCurrency = SplitCaption(fAmount1Label->text()).Currency;
    CurComboBoxChange();
}

// Localized captions replace the label texts, so the fallback currencies are read from them again.
void TTicketFxSwapFrame::CaptionsLocalized()
{
    InitRepository();
}

// Example: "EUR/USD" gives "EUR". A pair without a slash gives sValueCurrency.
QString TTicketFxSwapFrame::ValueCurrency() const
{
    const QStringList parts = fCurComboBox->Text().split(u'/');
    return parts.size() >= 2 ? parts.at(0) : sValueCurrency;
}

// Takes everything after the first slash, so "EUR/USD" gives "USD". With no slash it gives
// sAmountCurrency.
QString TTicketFxSwapFrame::AmountCurrency() const
{
    const QString pair = fCurComboBox->Text();
    const qsizetype slash = pair.indexOf(u'/');
    return slash >= 0 ? pair.mid(slash + 1) : sAmountCurrency;
}

// Both legs carry the same currencies: the value captions get the first currency and the amount
// captions the second.
void TTicketFxSwapFrame::CurComboBoxChange()
{
    const QString value = ValueCurrency();
    const QString amount = AmountCurrency();
    fValue1Label->setText(CurrencyCaption(fValue1Label->text(), value));
    fValue2Label->setText(CurrencyCaption(fValue2Label->text(), value));
    fAmount1Label->setText(CurrencyCaption(fAmount1Label->text(), amount));
    fAmount2Label->setText(CurrencyCaption(fAmount2Label->text(), amount));
}

// Both the first-leg value and price must parse, otherwise the first amount keeps its text. The
// second leg below follows the same rule with its own fields.
void TTicketFxSwapFrame::RecalcAmount1()
{
    TDecimal value;
    TDecimal price;
    if (fValue1MaskEdit->GetBcdValue(value) && fRate1MaskEdit->GetBcdValue(price))
        fAmount1MaskEdit->SetAmount(AmountOf(value, price));
}

void TTicketFxSwapFrame::RecalcAmount2()
{
    TDecimal value;
    TDecimal price;
    if (fValue2MaskEdit->GetBcdValue(value) && fRate2MaskEdit->GetBcdValue(price))
        fAmount2MaskEdit->SetAmount(AmountOf(value, price));
}

// The first price stays unchanged when either input is missing or PriceOf gives no result.
void TTicketFxSwapFrame::RecalcRate1()
{
    TDecimal value;
    TDecimal amount;
    if (fValue1MaskEdit->GetBcdValue(value) && fAmount1MaskEdit->GetBcdValue(amount)) {
        if (const std::optional<TDecimal> price = PriceOf(amount, value))
            fRate1MaskEdit->SetTextValue(price->ToString());
    }
}

void TTicketFxSwapFrame::RecalcRate2()
{
    TDecimal value;
    TDecimal amount;
    if (fValue2MaskEdit->GetBcdValue(value) && fAmount2MaskEdit->GetBcdValue(amount)) {
        if (const std::optional<TDecimal> price = PriceOf(amount, value))
            fRate2MaskEdit->SetTextValue(price->ToString());
    }
}

// Example: prices of 1.2500 and 1.2530 give 0.0030, which is passed through Quantize(6). Nothing
// is written unless both prices parse.
void TTicketFxSwapFrame::RecalcSwapDiff()
{
    TDecimal rate1;
    TDecimal rate2;
    if (fRate1MaskEdit->GetBcdValue(rate1) && fRate2MaskEdit->GetBcdValue(rate2))
        fSwapDiffMaskEdit->SetTextValue((rate2 - rate1).Quantize(6).ToString());
}

// Returns false when the typed text already contains the locale's decimal point. Returns true when
// either price is missing. Otherwise it returns true only if the number does not already bridge
// the two prices. Example: with prices of 1.2500 and 1.2530 and "30" typed, 1.2500 + 30 is not
// 1.2530, so "30" counts as points. With prices of 100 and 130, "30" already matches and stays as
// typed.
bool TTicketFxSwapFrame::SwapDiffNeedsScaling(const TDecimal& d) const
{
    if (fSwapDiffMaskEdit->text().contains(QLocale().decimalPoint()))
        return false;
    TDecimal rate1;
    TDecimal rate2;
    if (fRate1MaskEdit->GetBcdValue(rate1) && fRate2MaskEdit->GetBcdValue(rate2))
        return !(rate1 + d == rate2);
    return true;
}

// Sets the second price from the first price plus the difference. If the first price is empty, it
// sets the first price from the second price minus the difference instead. Example: a first price
// of 1.2500 and "30" typed in the focused field give 0.0030, and so a second price of 1.2530.
void TTicketFxSwapFrame::ApplySwapDiff()
{
    TDecimal diff;
    if (!fSwapDiffMaskEdit->GetBcdValue(diff))
        return;
    // Typed without a decimal point while the dealer is in the field, the difference is in points.
    if (fSwapDiffMaskEdit->hasFocus() && SwapDiffNeedsScaling(diff))
        diff = diff / TDecimal::FromInt(10000);
    TDecimal rate;
    if (fRate1MaskEdit->GetBcdValue(rate))
        fRate2MaskEdit->SetTextValue((rate + diff).ToString());
    else if (fRate2MaskEdit->GetBcdValue(rate))
        fRate1MaskEdit->SetTextValue((rate - diff).ToString());
}

// The order matters. First the first leg is settled: the amount from the price, then the price
// from that amount. Next the second price follows from the difference, and the difference is
// recomputed from the two prices. Only after that is the value copied and the second amount
// computed from the now current second price.
void TTicketFxSwapFrame::Value1MaskEditChange()
{
    if (Quiet())
        return;
    TChangingScope changing(fChanging);
    RecalcAmount1();
    RecalcRate1();
    ApplySwapDiff();
    RecalcSwapDiff();
    // The first value's number, shown as the second field shows numbers.
    fValue2MaskEdit->SetTextValue(fValue1MaskEdit->GetTextValue());
    RecalcAmount2();
}

// A first-amount change re-derives the first price, carries it through the difference to the
// second price, and then refreshes the second amount. Both values stay as they are.
void TTicketFxSwapFrame::Amoun1MaskEditChange()
{
    if (Quiet())
        return;
    TChangingScope changing(fChanging);
    RecalcRate1();
    ApplySwapDiff();
    RecalcSwapDiff();
    RecalcAmount2();
}

// Second-leg edits never reach back into the first leg. They refresh only that leg and the
// difference.
void TTicketFxSwapFrame::Value2MaskEditChange()
{
    if (Quiet())
        return;
    TChangingScope changing(fChanging);
    RecalcAmount2();
    RecalcRate2();
    RecalcSwapDiff();
}

void TTicketFxSwapFrame::Amount2MaskEditChange()
{
    if (Quiet())
        return;
    TChangingScope changing(fChanging);
    RecalcRate2();
    RecalcSwapDiff();
}

// A first-price change moves the second price by the current difference, and both amounts are then
// refreshed.
void TTicketFxSwapFrame::Rate1MaskEditChange()
{
    if (Quiet())
        return;
    TChangingScope changing(fChanging);
    RecalcAmount1();
    ApplySwapDiff();
    RecalcSwapDiff();
    RecalcAmount2();
}

void TTicketFxSwapFrame::Rate2MaskEditChange()
{
    if (Quiet())
        return;
    TChangingScope changing(fChanging);
    RecalcAmount2();
    RecalcSwapDiff();
}

// The difference is applied to the prices before either amount is refreshed, so both amounts use
// the new prices. RecalcSwapDiff is not called here, which leaves the field being typed in as it
// was typed.
void TTicketFxSwapFrame::DiffMaskEditChange()
{
    if (Quiet())
        return;
    TChangingScope changing(fChanging);
    ApplySwapDiff();
    RecalcAmount2();
    RecalcAmount1();
}

// On leaving the field, a figure in points is converted to a price difference in the field itself.
// Example: "30" becomes 0.0030, passed through Quantize(6). Text that contains a decimal point is
// left alone.
void TTicketFxSwapFrame::SwapDiffMaskEditExit()
{
    TDecimal diff;
    if (fSwapDiffMaskEdit->GetBcdValue(diff) && SwapDiffNeedsScaling(diff))
        fSwapDiffMaskEdit->SetTextValue((diff / TDecimal::FromInt(10000)).Quantize(6).ToString());
}

void TTicketFxSwapFrame::DoClearFields()
{
    fBuySellComboBox->ClearValue();
    fCurComboBox->ClearValue();
    for (TcxCurrencyEdit* edit : {fValue1MaskEdit, fAmount1MaskEdit, fValue2MaskEdit, fAmount2MaskEdit, fRate1MaskEdit,
                                  fRate2MaskEdit, fSwapDiffMaskEdit})
        edit->SetTextValue(QString());
    fValDate1DateEdit->SetTextValue(QString());
    fValDate2DateEdit->SetTextValue(QString());
    fDetails1Edit->clear();
    fDetails2Edit->clear();
    // Disabled counterparty fields keep their text.
    if (FieldEnabled(fCpDetails1Edit))
        fCpDetails1Edit->clear();
    if (FieldEnabled(fCpDetails2Edit))
        fCpDetails2Edit->clear();
}

void TTicketFxSwapFrame::DoDealTypeChanged(bool GainFocus)
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // Both sets of own requisites pass through the ticket's two temporary slots, so requisites
    // typed in one frame carry across deal-type switches.
    if (GainFocus) {
        fDetails1Edit->setText(ticket->TmpDetails1());
        fDetails2Edit->setText(ticket->TmpDetails2());
        fCpDetails1Edit->setText(ticket->ItemValue(tiTheirDetails));
        fCpDetails2Edit->setText(ticket->ItemValue(tiTheirDetails2));
    } else {
        ticket->SetTmpDetails1(fDetails1Edit->text());
        ticket->SetTmpDetails2(fDetails2Edit->text());
    }
}

void TTicketFxSwapFrame::DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled)
{
    for (QWidget* field : std::initializer_list<QWidget*>{
             fBuySellComboBox, fCurComboBox, fValue1MaskEdit, fAmount1MaskEdit, fValue2MaskEdit, fAmount2MaskEdit,
             fValDate1DateEdit, fValDate2DateEdit, fRate1MaskEdit, fRate2MaskEdit, fSwapDiffMaskEdit})
        field->setEnabled(aEnabled);
    fDetails1Edit->setEnabled(aDetailsEnabled);
    fDetails2Edit->setEnabled(aDetailsEnabled);
    fCpDetails1Edit->setEnabled(aCpDetailsEnabled);
    fCpDetails2Edit->setEnabled(aCpDetailsEnabled);
}

// Every deal field, including the difference, must be filled. Counterparty requisites are never
// checked, and Requisites 2 is not required even when aDetails1Required is set.
bool TTicketFxSwapFrame::DoIsFieldsFilled(bool aDetails1Required)
{
    return fBuySellComboBox->HasSelection() && Filled(fCurComboBox->Text()) && Filled(fValue1MaskEdit->text()) &&
           Filled(fAmount1MaskEdit->text()) && Filled(fValue2MaskEdit->text()) && Filled(fAmount2MaskEdit->text()) &&
           fValDate1DateEdit->Date().isValid() && fValDate2DateEdit->Date().isValid() &&
           Filled(fRate1MaskEdit->text()) && Filled(fRate2MaskEdit->text()) && Filled(fSwapDiffMaskEdit->text()) &&
           (!aDetails1Required || Filled(fDetails1Edit->text()));
}

void TTicketFxSwapFrame::DoSaveTicket(bool CanEdit)
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    if (CanEdit) {
        SetSide(fBuySellComboBox, ticket);
        ticket->SetItemValue(tiCurrency, fCurComboBox->Text());
        ticket->SetItemValue(tiSum1, fValue1MaskEdit->GetTextValue());
        ticket->SetItemValue(tiSum1CC, fAmount1MaskEdit->GetTextValue());
        ticket->SetItemValue(tiSum2, fValue2MaskEdit->GetTextValue());
        ticket->SetItemValue(tiSum2CC, fAmount2MaskEdit->GetTextValue());
        // The two dates go into one ticket item as a joined pair, and so do the two prices.
        // DoSetTicket reads them back with SplitPair.
        ticket->SetItemValue(tiDate1, JoinPair(fValDate1DateEdit->GetTextValue(), fValDate2DateEdit->GetTextValue()));
        ticket->SetItemValue(tiRate, JoinPair(fRate1MaskEdit->GetTextValue(), fRate2MaskEdit->GetTextValue()));
        // The exit conversion runs first, so a difference still in points is saved as a price
        // difference.
        SwapDiffMaskEditExit();
        ticket->SetItemValue(tiSwapDiff, fSwapDiffMaskEdit->GetTextValue());
    }
    ticket->SetItemValue(tiOurDetails, fDetails1Edit->text());
    ticket->SetItemValue(tiOurDetails2, fDetails2Edit->text());
    ticket->SetTmpDetails1(fDetails1Edit->text());
    ticket->SetTmpDetails2(fDetails2Edit->text());
    // Disabled counterparty fields leave the ticket's stored values untouched.
    if (FieldEnabled(fCpDetails1Edit))
        ticket->SetItemValue(tiTheirDetails, fCpDetails1Edit->text());
    if (FieldEnabled(fCpDetails2Edit))
        ticket->SetItemValue(tiTheirDetails2, fCpDetails2Edit->text());
}

void TTicketFxSwapFrame::DoSetTicket()
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    fBuySellComboBox->SelectObject(ticket->SellBuy());
    fCurComboBox->SetText(ticket->ItemValue(tiCurrency));
    fValue1MaskEdit->SetTextValue(ticket->ItemValue(tiSum1));
    fAmount1MaskEdit->SetTextValue(ticket->ItemValue(tiSum1CC));
    fValue2MaskEdit->SetTextValue(ticket->ItemValue(tiSum2));
    fAmount2MaskEdit->SetTextValue(ticket->ItemValue(tiSum2CC));
    // The joined pairs written by DoSaveTicket are split back into their two edits.
    const TPair dates = SplitPair(ticket->ItemValue(tiDate1));
    fValDate1DateEdit->SetTextValue(dates.First);
    fValDate2DateEdit->SetTextValue(dates.Second);
    const TPair rates = SplitPair(ticket->ItemValue(tiRate));
    fRate1MaskEdit->SetTextValue(rates.First);
    fRate2MaskEdit->SetTextValue(rates.Second);
    fSwapDiffMaskEdit->SetTextValue(ticket->ItemValue(tiSwapDiff));
    // Saved requisites are shown once the ticket has details set. Otherwise the temporary text
    // from deal-type switches is shown.
    fDetails1Edit->setText(ticket->DetailsSet() ? ticket->ItemValue(tiOurDetails) : ticket->TmpDetails1());
    fDetails2Edit->setText(ticket->DetailsSet() ? ticket->ItemValue(tiOurDetails2) : ticket->TmpDetails2());
    fCpDetails1Edit->setText(ticket->ItemValue(tiTheirDetails));
    fCpDetails2Edit->setText(ticket->ItemValue(tiTheirDetails2));
}
