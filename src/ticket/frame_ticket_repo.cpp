/*
 * Builds the repo ticket form and keeps its derived fields in step as the dealer types. Quantity
 * and price give the deal amount. That amount, with rate, base and the two payment dates, gives
 * the return amount, while the deal date, first delivery date and term move the return and second
 * delivery dates. Each recompute handler does nothing while InSetTicket() reports true, but the
 * revaluation check boxes always re-evaluate which level edits are open. The base frame drives the
 * Do* overrides: DoSetTicket copies ticket items into the fields and DoSaveTicket writes them
 * back, joining each first-leg and second-leg value into one item with JoinPair. Besides the
 * widgets, the frame keeps only fNegotiatedEnabled and fCurr2Follows.
 */
#include "ticket/frame_ticket_repo.h"

#include "ticket/ticket.h"
#include "ticket/ticket_compute.h"
#include "ticket/ticket_values.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

// Stored flags: false "N", true "Y".
QString FlagCode(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// True only when the field parses as a number within 1e-12 of 1. An empty or unreadable field
// gives false, so RecalcCrossRates leaves such a field alone.
bool IsOne(const TcxCurrencyEdit* edit)
{
    double value = 0;
    return edit->GetDoubleValue(value) && std::abs(value - 1.0) <= 1e-12;
}

} // namespace

// Only the dealer's clicks reach TicketFieldEditing, since clicked is not emitted by setChecked;
// ticking or unticking boxes while loading or clearing a ticket does not count as an edit.
QCheckBox* TTicketRepoFrame::NewCheckBox(const char* Name)
{
    auto* box = new QCheckBox(this);
    box->setObjectName(QLatin1String(Name));
    connect(box, &QCheckBox::clicked, this, &TTicketRepoFrame::TicketFieldEditing);
    return box;
}

// Rows are added in display order, and the fields between each BeginGroup and EndGroup form the
// first-leg and second-leg groups. The counterparty requisites start disabled. The level edits
// start closed because UpdateLevelFields sees both revaluation boxes unticked.
TTicketRepoFrame::TTicketRepoFrame(QWidget* Owner, ITicketFrameHost* Host) : TTicketBaseFrame(Owner, Host)
{
    fRepoBuySellComboBox = NewBuySellBox("RepoBuySellComboBox");
    AddRow(QStringLiteral("Direction:"), fRepoBuySellComboBox);
    fRepoSecComboBox = NewSecurityLookup("RepoSecComboBox");
    AddRow(QStringLiteral("Security:"), fRepoSecComboBox);
    fRepoQtyEdit = NewQtyEdit("RepoQtyEdit");
    AddRow(QStringLiteral("Number of securities:"), fRepoQtyEdit);
    fRepoAmountEdit = NewPriceEdit("RepoAmountEdit");
    AddRow(QStringLiteral("Price per security on deal date:"), fRepoAmountEdit);
    fRepoCurr1ComboBox = NewCurrencyBox("RepoCurr1ComboBox");
    AddRow(QStringLiteral("Deal currency:"), fRepoCurr1ComboBox);
    fRepoCurr2ComboBox = NewCurrencyBox("RepoCurr2ComboBox");
    AddRow(QStringLiteral("Settlement currency:"), fRepoCurr2ComboBox);
    fRepoRateEdit = NewRateEdit("RepoRateEdit");
    AddRow(QStringLiteral("REPO rate, %:"), fRepoRateEdit);
    fRepoTermEdit = NewQtyEdit("RepoTermEdit");
    AddRow(QStringLiteral("REPO term, days:"), fRepoTermEdit);
    fRepoWarrantyEdit = NewRateEdit("RepoWarrantyEdit");
    AddRow(QStringLiteral("Start discount, %:"), fRepoWarrantyEdit);
    fRepoBaseComboBox = NewBaseBox("RepoBaseComboBox");
    AddRow(QStringLiteral("Base:"), fRepoBaseComboBox);
    fRepoReinvestCheckBox = NewCheckBox("RepoReinvestCheckBox");
    AddRow(QStringLiteral("Reinvest issuer payments:"), fRepoReinvestCheckBox);

    BeginGroup("RepoFirstPartGroup", QStringLiteral("First REPO deal part"));
    fRepoPaymentDate1Edit = NewDateEdit("RepoPaymentDate1Edit");
    AddRow(QStringLiteral("Deal date:"), fRepoPaymentDate1Edit);
    fRepoValue1Edit = NewValueEdit("RepoValue1Edit");
    AddRow(QStringLiteral("Deal amount:"), fRepoValue1Edit);
    fRepoDeliveryDate1Edit = NewDateEdit("RepoDeliveryDate1Edit");
    AddRow(QStringLiteral("Security delivery date:"), fRepoDeliveryDate1Edit);
    fRepoAccInt1Edit = NewValueEdit("RepoAccInt1Edit");
    AddRow(QStringLiteral("Accrued interest on delivery date:"), fRepoAccInt1Edit);
    fRepoCrossRate1Edit = NewPriceEdit("RepoCrossRate1Edit");
    AddRow(QStringLiteral("Cross rate:"), fRepoCrossRate1Edit);
    fRepoSettleCode1ComboBox = NewSettleCodeBox("RepoSettleCode1ComboBox");
    AddRow(QStringLiteral("Settlement code:"), fRepoSettleCode1ComboBox);
    EndGroup();

    BeginGroup("RepoSecondPartGroup", QStringLiteral("Second REPO deal part"));
    fRepoPaymentDate2Edit = NewDateEdit("RepoPaymentDate2Edit");
    AddRow(QStringLiteral("Return date:"), fRepoPaymentDate2Edit);
    fRepoValue2Edit = NewValueEdit("RepoValue2Edit");
    AddRow(QStringLiteral("Return amount:"), fRepoValue2Edit);
    fRepoDeliveryDate2Edit = NewDateEdit("RepoDeliveryDate2Edit");
    AddRow(QStringLiteral("Security delivery date:"), fRepoDeliveryDate2Edit);
    fRepoAccInt2Edit = NewValueEdit("RepoAccInt2Edit");
    AddRow(QStringLiteral("Accrued interest on delivery date:"), fRepoAccInt2Edit);
    fRepoCrossRate2Edit = NewPriceEdit("RepoCrossRate2Edit");
    AddRow(QStringLiteral("Cross rate:"), fRepoCrossRate2Edit);
    fRepoSettleCode2ComboBox = NewSettleCodeBox("RepoSettleCode2ComboBox");
    AddRow(QStringLiteral("Settlement code:"), fRepoSettleCode2ComboBox);
    EndGroup();

    fRepoUpperRevalCheckBox = NewCheckBox("RepoUpperRevalCheckBox");
    AddRow(QStringLiteral("Enable upper reevaluation:"), fRepoUpperRevalCheckBox);
    fRepoUpperLevelEdit = NewRateEdit("RepoUpperLevelEdit");
    AddRow(QStringLiteral("Level, %:"), fRepoUpperLevelEdit);
    fRepoLowerRevalCheckBox = NewCheckBox("RepoLowerRevalCheckBox");
    AddRow(QStringLiteral("Enable lower reevaluation:"), fRepoLowerRevalCheckBox);
    fRepoLowerLevelEdit = NewRateEdit("RepoLowerLevelEdit");
    AddRow(QStringLiteral("Level, %:"), fRepoLowerLevelEdit);

    fRepoThisDetailsEdit = NewDetailsEdit("RepoThisDetailsEdit");
    AddRow(QStringLiteral("Requisites:"), fRepoThisDetailsEdit);
    fRepoThisDetailsEdit2 = NewDetailsEdit("RepoThisDetailsEdit2");
    AddRow(QStringLiteral("Requisites 2:"), fRepoThisDetailsEdit2);
    fRepoCounterpartyDetailsEdit = NewDetailsEdit("RepoCounterpartyDetailsEdit");
    AddRow(QStringLiteral("Cpty. requisites:"), fRepoCounterpartyDetailsEdit);
    fRepoCounterpartyDetailsEdit2 = NewDetailsEdit("RepoCounterpartyDetailsEdit2");
    AddRow(QStringLiteral("Cpty. requisites 2:"), fRepoCounterpartyDetailsEdit2);
    fRepoCounterpartyDetailsEdit->setEnabled(false);
    fRepoCounterpartyDetailsEdit2->setEnabled(false);
    UpdateLevelFields();
    // Any edit the dealer starts in the settlement currency ends its following of the deal
    // currency, so DefaultSettlementCurrency afterwards refills it only when it is blank.
    connect(fRepoCurr2ComboBox, &TTicketComboBox::EditingStarted, this, [this] { fCurr2Follows = false; });

    // Every change, typed or written here: no re-entrancy flag, a written field runs its handler.
    connect(fRepoQtyEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketRepoFrame::RepoQtyEditPropertiesChange);
    connect(fRepoAmountEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketRepoFrame::RepoAmountEditPropertiesChange);
    connect(fRepoCurr1ComboBox, &TTicketComboBox::ValueChanged, this,
            &TTicketRepoFrame::RepoCurr1ComboBoxPropertiesChange);
    connect(fRepoCurr2ComboBox, &TTicketComboBox::ValueChanged, this,
            &TTicketRepoFrame::RepoCurr2ComboBoxPropertiesChange);
    connect(fRepoValue1Edit, &TcxCurrencyEdit::ValueChanged, this, &TTicketRepoFrame::RepoValue1EditPropertiesChange);
    connect(fRepoRateEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketRepoFrame::RepoRateEditPropertiesChange);
    connect(fRepoBaseComboBox, &TTicketComboBox::ValueChanged, this,
            &TTicketRepoFrame::RepoBaseComboBoxPropertiesChange);
    connect(fRepoPaymentDate1Edit, &TcxDateEdit::ValueChanged, this,
            &TTicketRepoFrame::RepoPaymentDate1EditPropertiesChange);
    connect(fRepoPaymentDate2Edit, &TcxDateEdit::ValueChanged, this,
            &TTicketRepoFrame::RepoPaymentDate2EditPropertiesChange);
    connect(fRepoDeliveryDate1Edit, &TcxDateEdit::ValueChanged, this,
            &TTicketRepoFrame::RepoDeliveryDate1EditPropertiesChange);
    connect(fRepoTermEdit, &TcxCurrencyEdit::ValueChanged, this, &TTicketRepoFrame::RepoTermEditPropertiesChange);
    connect(fRepoUpperRevalCheckBox, &QCheckBox::toggled, this,
            &TTicketRepoFrame::RepoUpperRevalCheckBoxPropertiesChange);
    connect(fRepoLowerRevalCheckBox, &QCheckBox::toggled, this,
            &TTicketRepoFrame::RepoLowerRevalCheckBoxPropertiesChange);
}

// ---- handlers

void TTicketRepoFrame::RepoQtyEditPropertiesChange()
{
    // Quantity and price both feed the deal amount; RecalcRepoValue1 does nothing until both
    // parse.
    if (!InSetTicket())
        RecalcRepoValue1();
}

void TTicketRepoFrame::RepoAmountEditPropertiesChange()
{
    if (!InSetTicket())
        RecalcRepoValue1();
}

void TTicketRepoFrame::RepoValue1EditPropertiesChange()
{
    // A new deal amount, rate, base or return date each lead to the same return-amount recompute.
    if (!InSetTicket())
        RecalcReturnAmount();
}

void TTicketRepoFrame::RepoRateEditPropertiesChange()
{
    if (!InSetTicket())
        RecalcReturnAmount();
}

void TTicketRepoFrame::RepoBaseComboBoxPropertiesChange()
{
    if (!InSetTicket())
        RecalcReturnAmount();
}

void TTicketRepoFrame::RepoPaymentDate2EditPropertiesChange()
{
    if (!InSetTicket())
        RecalcReturnAmount();
}

void TTicketRepoFrame::RepoPaymentDate1EditPropertiesChange()
{
    if (InSetTicket())
        return;
    // The return date is moved first because RecalcReturnAmount reads fRepoPaymentDate2Edit; with
    // the two calls swapped, the amount would be worked out over the old span.
    RecalcReturnDate();
    RecalcReturnAmount();
}

void TTicketRepoFrame::RepoTermEditPropertiesChange()
{
    if (InSetTicket())
        return;
    // A new term shifts both second-leg dates, each from its own first-leg date: the return date
    // from the deal date and the second delivery date from the first delivery date.
    RecalcReturnDate();
    RecalcDeliveryDate2();
}

void TTicketRepoFrame::RepoDeliveryDate1EditPropertiesChange()
{
    if (!InSetTicket())
        RecalcDeliveryDate2();
}

void TTicketRepoFrame::RepoCurr1ComboBoxPropertiesChange()
{
    if (InSetTicket())
        return;
    // The settlement currency is defaulted before the cross rates are checked, so RecalcCrossRates
    // compares against the currency just copied. For example, typing USD with an empty settlement
    // currency yields USD/USD, and both cross rates become 1.
    DefaultSettlementCurrency();
    RecalcCrossRates();
}

void TTicketRepoFrame::RepoCurr2ComboBoxPropertiesChange()
{
    if (!InSetTicket())
        RecalcCrossRates();
}

// A level field is open exactly while its revaluation is on; this is the state of the controls,
// kept while a ticket loads too.
void TTicketRepoFrame::RepoUpperRevalCheckBoxPropertiesChange()
{
    UpdateLevelFields();
}

void TTicketRepoFrame::RepoLowerRevalCheckBoxPropertiesChange()
{
    UpdateLevelFields();
}

void TTicketRepoFrame::UpdateLevelFields()
{
    // fNegotiatedEnabled holds the last aEnabled passed to DoEnableFields, and is true until then.
    // A level edit opens only when the form is editable and its box is ticked.
    fRepoUpperLevelEdit->setEnabled(fNegotiatedEnabled && fRepoUpperRevalCheckBox->isChecked());
    fRepoLowerLevelEdit->setEnabled(fNegotiatedEnabled && fRepoLowerRevalCheckBox->isChecked());
}

// ---- computations

void TTicketRepoFrame::RecalcRepoValue1()
{
    // Both values are read as TDecimal. If either field is empty or unreadable, the deal amount
    // keeps its current value.
    TDecimal quantity;
    TDecimal price;
    if (fRepoQtyEdit->GetBcdValue(quantity) && fRepoAmountEdit->GetBcdValue(price))
        fRepoValue1Edit->SetAmount(AmountOf(quantity, price));
}

void TTicketRepoFrame::RecalcReturnAmount()
{
    TDecimal amount;
    double rate = 0;
    QDate start;
    QDate end;
    // All four inputs must parse. A missing one leaves the return amount untouched rather than
    // clearing it.
    if (!fRepoValue1Edit->GetBcdValue(amount) || !fRepoRateEdit->GetDoubleValue(rate) ||
        !fRepoPaymentDate1Edit->GetDateValue(start) || !fRepoPaymentDate2Edit->GetDateValue(end))
        return;
    // InterestFactor gets the rate, the base text and both dates. When it yields no factor, the
    // return amount is also left as it is.
    if (const std::optional<TDecimal> factor = InterestFactor(rate, fRepoBaseComboBox->Text(), start, end))
        fRepoValue2Edit->SetAmount(ReturnAmountOf(amount, *factor));
}

void TTicketRepoFrame::RecalcReturnDate()
{
    QDate dealDate;
    double term = 0;
    if (!fRepoPaymentDate1Edit->GetDateValue(dealDate) || !fRepoTermEdit->GetDoubleValue(term))
        return;
    // The term is read as a double; when DateAfter yields no date, the return date stays
    // unchanged.
    if (const std::optional<QDate> date = DateAfter(dealDate, term))
        fRepoPaymentDate2Edit->SetDate(*date);
}

void TTicketRepoFrame::RecalcDeliveryDate2()
{
    QDate delivery;
    double term = 0;
    if (!fRepoDeliveryDate1Edit->GetDateValue(delivery) || !fRepoTermEdit->GetDoubleValue(term))
        return;
    // Same rule as RecalcReturnDate, counted from the first delivery date instead of the deal
    // date.
    if (const std::optional<QDate> date = DateAfter(delivery, term))
        fRepoDeliveryDate2Edit->SetDate(*date);
}

void TTicketRepoFrame::DefaultSettlementCurrency()
{
    // The deal currency changes with every letter typed; a settlement currency filled from it
    // keeps following it (R, RU, RUB) until the dealer writes one of his own.
    if (fRepoCurr2ComboBox->Text().trimmed().isEmpty() || fCurr2Follows) {
        // Blank includes text made only of spaces, so such a field is refilled and starts
        // following again.
        fRepoCurr2ComboBox->SetText(fRepoCurr1ComboBox->Text());
        fCurr2Follows = true;
    }
}

void TTicketRepoFrame::RecalcCrossRates()
{
    // Both codes are trimmed, so "USD " matches "USD"; the comparison is case-sensitive.
    const QString deal = fRepoCurr1ComboBox->Text().trimmed();
    const QString settlement = fRepoCurr2ComboBox->Text().trimmed();
    // An empty deal currency never counts as equal, so two blank boxes fall through to the
    // clearing branch.
    if (!deal.isEmpty() && deal == settlement) {
        fRepoCrossRate1Edit->SetTextValue(QStringLiteral("1"));
        fRepoCrossRate2Edit->SetTextValue(QStringLiteral("1"));
        return;
    }
    // A rate of 1 belonged to equal currencies; the dealer enters the real ones.
    for (TcxCurrencyEdit* edit : {fRepoCrossRate1Edit, fRepoCrossRate2Edit}) {
        // Example: after switching from USD/USD to USD/EUR, a cross rate of 1 is emptied, while
        // one already entered as 92.5 stays.
        if (IsOne(edit))
            edit->SetTextValue(QString());
    }
}

bool TTicketRepoFrame::CurrenciesDiffer() const
{
    // DoIsFieldsFilled uses this to require cross rates only for differing currencies. Two blank
    // currency boxes do not differ.
    return fRepoCurr1ComboBox->Text().trimmed() != fRepoCurr2ComboBox->Text().trimmed();
}

// ---- life cycle

void TTicketRepoFrame::DoClearFields()
{
    // Every negotiated field is emptied and every check box unticked, while the requisites edits
    // are not touched. Unticking the revaluation boxes fires toggled, which closes the level
    // edits.
    fRepoBuySellComboBox->ClearValue();
    fRepoSecComboBox->clear();
    for (TcxCurrencyEdit* edit :
         {fRepoQtyEdit, fRepoAmountEdit, fRepoAccInt1Edit, fRepoAccInt2Edit, fRepoValue1Edit, fRepoValue2Edit,
          fRepoCrossRate1Edit, fRepoCrossRate2Edit, fRepoRateEdit, fRepoTermEdit, fRepoWarrantyEdit,
          fRepoUpperLevelEdit, fRepoLowerLevelEdit})
        edit->SetTextValue(QString());
    for (TTicketComboBox* box : {fRepoCurr1ComboBox, fRepoCurr2ComboBox, fRepoSettleCode1ComboBox,
                                 fRepoSettleCode2ComboBox, fRepoBaseComboBox})
        box->ClearValue();
    for (TcxDateEdit* edit : {fRepoPaymentDate1Edit, fRepoPaymentDate2Edit, fRepoDeliveryDate1Edit,
                              fRepoDeliveryDate2Edit})
        edit->SetTextValue(QString());
    for (QCheckBox* box : {fRepoReinvestCheckBox, fRepoUpperRevalCheckBox, fRepoLowerRevalCheckBox})
        box->setChecked(false);
    // After clearing, the settlement currency no longer follows the deal currency; the next
    // deal-currency entry refills it only because it is blank.
    fCurr2Follows = false;
}

void TTicketRepoFrame::DoDealTypeChanged(bool GainFocus)
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // On gaining focus, our requisites come from the ticket's temporary copies, so text typed in
    // another deal type's frame carries over. On losing focus, this frame's requisites are stored
    // there. The counterparty requisites are read here but never written back.
    if (GainFocus) {
        fRepoThisDetailsEdit->setText(ticket->TmpDetails1());
        fRepoThisDetailsEdit2->setText(ticket->TmpDetails2());
        fRepoCounterpartyDetailsEdit->setText(ticket->ItemValue(tiTheirDetails));
        fRepoCounterpartyDetailsEdit2->setText(ticket->ItemValue(tiTheirDetails2));
        // A blank base gets the text ACTUAL each time the frame gains focus; a base already set is
        // kept.
        if (fRepoBaseComboBox->Text().isEmpty())
            fRepoBaseComboBox->SetText(QStringLiteral("ACTUAL"));
    } else {
        ticket->SetTmpDetails1(fRepoThisDetailsEdit->text());
        ticket->SetTmpDetails2(fRepoThisDetailsEdit2->text());
    }
}

void TTicketRepoFrame::DoEnableFields(bool aEnabled, bool aDetailsEnabled, bool aCpDetailsEnabled)
{
    // This is stored before UpdateLevelFields runs below, which combines it with the check boxes.
    // The level edits are left out of the loop so that only that rule opens them.
    fNegotiatedEnabled = aEnabled;
    for (QWidget* field : std::initializer_list<QWidget*>{
             fRepoBuySellComboBox, fRepoSecComboBox, fRepoQtyEdit, fRepoAmountEdit, fRepoCurr1ComboBox,
             fRepoCurr2ComboBox, fRepoAccInt1Edit, fRepoAccInt2Edit, fRepoValue1Edit, fRepoPaymentDate1Edit,
             fRepoDeliveryDate1Edit, fRepoDeliveryDate2Edit, fRepoCrossRate1Edit, fRepoCrossRate2Edit,
             fRepoSettleCode1ComboBox, fRepoSettleCode2ComboBox, fRepoValue2Edit, fRepoPaymentDate2Edit,
             fRepoRateEdit, fRepoTermEdit, fRepoWarrantyEdit, fRepoReinvestCheckBox, fRepoUpperRevalCheckBox,
             fRepoLowerRevalCheckBox, fRepoBaseComboBox})
        field->setEnabled(aEnabled);
    UpdateLevelFields();
    // Our requisites and the counterparty's follow their own switches, independent of aEnabled.
    fRepoThisDetailsEdit->setEnabled(aDetailsEnabled);
    fRepoThisDetailsEdit2->setEnabled(aDetailsEnabled);
    fRepoCounterpartyDetailsEdit->setEnabled(aCpDetailsEnabled);
    fRepoCounterpartyDetailsEdit2->setEnabled(aCpDetailsEnabled);
}

bool TTicketRepoFrame::DoIsFieldsFilled(bool aDetails1Required)
{
    // Required: side, security, quantity, price, both currencies, both amounts, the deal and first
    // delivery dates, both settlement codes, rate, term, start discount and base. Accrued
    // interest, the second-leg dates and reinvestment are not part of the check. Cross rates count
    // only when the currencies differ, each level only when its revaluation is ticked, and our
    // first requisites only with aDetails1Required.
    const bool differ = CurrenciesDiffer();
    return fRepoBuySellComboBox->HasSelection() && Filled(fRepoSecComboBox->text()) && Filled(fRepoQtyEdit->text()) &&
           Filled(fRepoAmountEdit->text()) && Filled(fRepoCurr1ComboBox->Text()) &&
           Filled(fRepoCurr2ComboBox->Text()) && Filled(fRepoValue1Edit->text()) &&
           fRepoPaymentDate1Edit->Date().isValid() && fRepoDeliveryDate1Edit->Date().isValid() &&
           (!differ || Filled(fRepoCrossRate1Edit->text())) && Filled(fRepoSettleCode1ComboBox->Text()) &&
           Filled(fRepoRateEdit->text()) && Filled(fRepoTermEdit->text()) && Filled(fRepoWarrantyEdit->text()) &&
           Filled(fRepoValue2Edit->text()) && (!differ || Filled(fRepoCrossRate2Edit->text())) &&
           Filled(fRepoSettleCode2ComboBox->Text()) &&
           (!fRepoUpperRevalCheckBox->isChecked() || Filled(fRepoUpperLevelEdit->text())) &&
           (!fRepoLowerRevalCheckBox->isChecked() || Filled(fRepoLowerLevelEdit->text())) &&
           fRepoBaseComboBox->HasSelection() && (!aDetails1Required || Filled(fRepoThisDetailsEdit->text()));
}

void TTicketRepoFrame::DoSaveTicket(bool CanEdit)
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // Without CanEdit only the requisites are written, and the negotiated terms already in the
    // ticket stay as they were.
    if (CanEdit) {
        SetSide(fRepoBuySellComboBox, ticket);
        ticket->SetItemValue(tiSecName, fRepoSecComboBox->text().trimmed());
        ticket->SetItemValue(tiQuantity, fRepoQtyEdit->GetTextValue());
        // tiAmount holds the price per security here; the deal amount goes to tiSum1 and the
        // return amount to tiSum2.
        ticket->SetItemValue(tiAmount, fRepoAmountEdit->GetTextValue());
        // Each two-part value, the currency pair included, is stored as one item built by JoinPair
        // with the first part first. DoSetTicket splits it back with SplitPair.
        ticket->SetItemValue(tiCurrency, JoinPair(fRepoCurr1ComboBox->Text(), fRepoCurr2ComboBox->Text()));
        ticket->SetItemValue(tiAccrued, JoinPair(fRepoAccInt1Edit->GetTextValue(), fRepoAccInt2Edit->GetTextValue()));
        ticket->SetItemValue(tiSum1, fRepoValue1Edit->GetTextValue());
        ticket->SetItemValue(tiDealDate, fRepoPaymentDate1Edit->GetTextValue());
        ticket->SetItemValue(tiDeliveryDate,
                             JoinPair(fRepoDeliveryDate1Edit->GetTextValue(), fRepoDeliveryDate2Edit->GetTextValue()));
        ticket->SetItemValue(tiCrossRate,
                             JoinPair(fRepoCrossRate1Edit->GetTextValue(), fRepoCrossRate2Edit->GetTextValue()));
        ticket->SetItemValue(tiSettlement,
                             JoinPair(fRepoSettleCode1ComboBox->Text(), fRepoSettleCode2ComboBox->Text()));
        ticket->SetItemValue(tiRate, fRepoRateEdit->GetTextValue());
        ticket->SetItemValue(tiTerm, fRepoTermEdit->GetTextValue());
        ticket->SetItemValue(tiWarran, fRepoWarrantyEdit->GetTextValue());
        ticket->SetItemValue(tiReinvest, FlagCode(fRepoReinvestCheckBox->isChecked()));
        ticket->SetItemValue(tiSum2, fRepoValue2Edit->GetTextValue());
        ticket->SetItemValue(tiDate2, fRepoPaymentDate2Edit->GetTextValue());
        const bool upper = fRepoUpperRevalCheckBox->isChecked();
        const bool lower = fRepoLowerRevalCheckBox->isChecked();
        ticket->SetItemValue(tiRevaluate, JoinPair(FlagCode(upper), FlagCode(lower)));
        // A level is saved only while its revaluation is ticked. An unticked side saves an empty
        // half even if its edit still holds text.
        ticket->SetItemValue(tiRevalLevel, JoinPair(upper ? fRepoUpperLevelEdit->GetTextValue() : QString(),
                                                    lower ? fRepoLowerLevelEdit->GetTextValue() : QString()));
        ticket->SetItemValue(tiBase, fRepoBaseComboBox->Text());
    }
    // Our requisites are saved whatever CanEdit says, both as items and as the temporary copies
    // read when another deal type gains focus.
    ticket->SetItemValue(tiOurDetails, fRepoThisDetailsEdit->text());
    ticket->SetItemValue(tiOurDetails2, fRepoThisDetailsEdit2->text());
    ticket->SetTmpDetails1(fRepoThisDetailsEdit->text());
    ticket->SetTmpDetails2(fRepoThisDetailsEdit2->text());
    // Counterparty requisites are written only when FieldEnabled reports their edit enabled;
    // otherwise the ticket keeps its stored value.
    if (FieldEnabled(fRepoCounterpartyDetailsEdit))
        ticket->SetItemValue(tiTheirDetails, fRepoCounterpartyDetailsEdit->text());
    if (FieldEnabled(fRepoCounterpartyDetailsEdit2))
        ticket->SetItemValue(tiTheirDetails2, fRepoCounterpartyDetailsEdit2->text());
}

void TTicketRepoFrame::DoSetTicket()
{
    TKoviChatTicket* ticket = Ticket();
    if (!ticket)
        return;
    // The recompute handlers skip their work whenever InSetTicket() is true, so fields written
    // here are not recomputed from one another while it holds.
    fRepoBuySellComboBox->SelectObject(ticket->SellBuy());
    // Reset before the currencies are loaded, so a stored settlement currency is treated as the
    // dealer's own and later deal-currency changes replace it only if it is blank.
    fCurr2Follows = false;
    fRepoSecComboBox->setText(ticket->ItemValue(tiSecName));
    fRepoQtyEdit->SetTextValue(ticket->ItemValue(tiQuantity));
    fRepoAmountEdit->SetTextValue(ticket->ItemValue(tiAmount));
    const TPair currencies = SplitPair(ticket->ItemValue(tiCurrency));
    fRepoCurr1ComboBox->SetText(currencies.First);
    fRepoCurr2ComboBox->SetText(currencies.Second);
    const TPair accrued = SplitPair(ticket->ItemValue(tiAccrued));
    fRepoAccInt1Edit->SetTextValue(accrued.First);
    fRepoAccInt2Edit->SetTextValue(accrued.Second);
    fRepoValue1Edit->SetTextValue(ticket->ItemValue(tiSum1));
    fRepoPaymentDate1Edit->SetTextValue(ticket->ItemValue(tiDealDate));
    const TPair delivery = SplitPair(ticket->ItemValue(tiDeliveryDate));
    fRepoDeliveryDate1Edit->SetTextValue(delivery.First);
    fRepoDeliveryDate2Edit->SetTextValue(delivery.Second);
    const TPair crossRates = SplitPair(ticket->ItemValue(tiCrossRate));
    fRepoCrossRate1Edit->SetTextValue(crossRates.First);
    fRepoCrossRate2Edit->SetTextValue(crossRates.Second);
    const TPair settlement = SplitPair(ticket->ItemValue(tiSettlement));
    fRepoSettleCode1ComboBox->SetText(settlement.First);
    fRepoSettleCode2ComboBox->SetText(settlement.Second);
    fRepoValue2Edit->SetTextValue(ticket->ItemValue(tiSum2));
    fRepoPaymentDate2Edit->SetTextValue(ticket->ItemValue(tiDate2));
    fRepoRateEdit->SetTextValue(ticket->ItemValue(tiRate));
    fRepoTermEdit->SetTextValue(ticket->ItemValue(tiTerm));
    fRepoWarrantyEdit->SetTextValue(ticket->ItemValue(tiWarran));
    fRepoReinvestCheckBox->setChecked(IsYesValue(ticket->ItemValue(tiReinvest)));
    const TPair revaluate = SplitPair(ticket->ItemValue(tiRevaluate));
    // The boxes are set before the levels are read, because each level loads only when its box
    // ends up ticked. Their toggled signal also opens or closes the level edits.
    fRepoUpperRevalCheckBox->setChecked(IsYesValue(revaluate.First));
    fRepoLowerRevalCheckBox->setChecked(IsYesValue(revaluate.Second));
    const TPair levels = SplitPair(ticket->ItemValue(tiRevalLevel));
    fRepoUpperLevelEdit->SetTextValue(fRepoUpperRevalCheckBox->isChecked() ? levels.First : QString());
    fRepoLowerLevelEdit->SetTextValue(fRepoLowerRevalCheckBox->isChecked() ? levels.Second : QString());
    fRepoBaseComboBox->SetText(ticket->ItemValue(tiBase));
    // DetailsSet chooses between the ticket's stored requisites and the temporary copies carried
    // between deal types.
    fRepoThisDetailsEdit->setText(ticket->DetailsSet() ? ticket->ItemValue(tiOurDetails) : ticket->TmpDetails1());
    fRepoThisDetailsEdit2->setText(ticket->DetailsSet() ? ticket->ItemValue(tiOurDetails2) : ticket->TmpDetails2());
    fRepoCounterpartyDetailsEdit->setText(ticket->ItemValue(tiTheirDetails));
    fRepoCounterpartyDetailsEdit2->setText(ticket->ItemValue(tiTheirDetails2));
}
