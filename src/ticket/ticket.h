#pragma once
// The deal ticket: 35 values in stored form, a second copy of them as last agreed with (or
// received from) the counterparty, and the three external forms built from the values: the
// ticket JSON of captured trades, a CSV row of the ticket export, and display texts.

#include "diag/error.h"
#include "ticket/own_requisites.h"
#include "ticket/ticket_codes.h"
#include "ticket/ticket_holder.h"
#include "ticket/ticket_values.h"

#include <QString>

#include <array>

KOVI_DECLARE_ERROR(ETicketError, EKoviError);
// Ticket JSON that is valid but not an object.
KOVI_DECLARE_ERROR(EInvalidCast, EKoviError);

class TKoviChatTicket {
public:
    // A new ticket (`FromTheScratch`) takes the own requisites into its working copies and the
    // local comment as its private comment, from `Requisites` or else the process-wide source.
    // A ticket to be filled from received data takes its own requisites as they come.
    explicit TKoviChatTicket(bool FromTheScratch, const IOwnRequisites* Requisites = nullptr);

    // Copies the deal type, side, current values, DetailsSet and the working copies; without
    // `CpDetails` the counterparty's requisites are then cleared. Old values and the previous
    // deal type and side stay. A null source does nothing.
    void Assign(const TKoviChatTicket* Source, bool CpDetails);
    // Empties deal types, sides and both value sets; DetailsSet and the working copies stay.
    void Clear();
    // Back to the old version: previous deal type and side, old values of the negotiated items.
    // The private comment stays.
    void DiscardChanges();
    // The deal type and side when they differ from the previous ones, and every negotiated item
    // whose value differs from its old value (letter case counts).
    TTicketItems GetChangedItems() const;
    bool IsEdited() const { return fDealType != dtUnknown; }

    static QString GetSellBuyVal(TDealType aDealType, TSellBuy aSellBuy);

    const QString& ItemValue(TTicketItem Item) const;
    // Writing an own requisite of a typed ticket makes the requisites authoritative.
    void SetItemValue(TTicketItem Item, const QString& Value);
    const QString& OldValue(TTicketItem Item) const;
    void SetOldValue(TTicketItem Item, const QString& Value);
    // The display text of an item (locale formats); ETicketError for an item outside the table.
    QString GetItemStr(TTicketItem Item) const;
    QString ItemStr(TTicketItem Item) const { return GetItemStr(Item); }

    TDealType DealType() const { return fDealType; }
    TSellBuy SellBuy() const { return fSellBuy; }
    TDealType PrevDealType() const { return fPrevDealType; }
    TSellBuy PrevSellBuy() const { return fPrevSellBuy; }
    // Each also writes its code into the current (or, for the previous ones, the old) value.
    void SetDealType(TDealType Value);
    void SetSellBuy(TSellBuy Value);
    void SetPrevDealType(TDealType Value);
    void SetPrevSellBuy(TSellBuy Value);

    bool DetailsSet() const { return fDetailsSet; }
    const QString& TmpDetails1() const { return fTmpDetails1; }
    void SetTmpDetails1(const QString& Value) { fTmpDetails1 = Value; }
    const QString& TmpDetails2() const { return fTmpDetails2; }
    void SetTmpDetails2(const QString& Value) { fTmpDetails2 = Value; }

    // Compact, pure-ASCII JSON of the non-empty current values in item order.
    QString AsJson() const;
    // Discards the changes, then takes the members of a JSON object (keys in any letter case,
    // unknown keys skipped). Text that is not JSON changes nothing more; JSON that is not an
    // object raises EInvalidCast.
    void SetAsJson(const QString& Json);

    // One CSV cell: the text quoted with its quotes doubled, then ";"; an empty text is ";" alone.
    static QString GetCSVText(const QString& aText);
    // The same for text people typed (phrases, comments, requisites): a cell a spreadsheet would
    // run as a formula (one beginning with "=", "+", "-", "@", a tab or a carriage return) gets a
    // leading apostrophe, so a counterparty's text never runs on the dealer's machine.
    static QString GetCSVTypedText(const QString& aText);
    // Appends the header row or this ticket's row, without a line break.
    void SaveToCSV(QString& Target, bool Headers) const;

private:
    void InitFromSettings(const IOwnRequisites& Requisites);

    TDealType fDealType = dtUnknown;
    TSellBuy fSellBuy = sbUnknown;
    TDealType fPrevDealType = dtUnknown;
    TSellBuy fPrevSellBuy = sbUnknown;
    TTicketValues fValues;
    TTicketValues fOldValues;
    bool fDetailsSet = false;
    QString fTmpDetails1;
    QString fTmpDetails2;
};
