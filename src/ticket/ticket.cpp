/*
 * Holds a ticket's values in two item-indexed arrays, current and old. The deal type and side are
 * kept both as enums and as code items, and the enum setters write the code item so the two stay
 * in step. Each indexed access is range-checked and throws ETicketError. DiscardChanges and
 * GetChangedItems work only on the negotiated range.
 */
#include "ticket/ticket.h"

#include "ticket/ticket_json.h"

#include <QStringBuilder>

#include <vector>

namespace {

int CheckedIndex(TTicketItem item)
{
    // The unsigned cast lets one comparison reject negatives too: item -1 becomes a huge value and
    // throws like any index past the count.
    if (unsigned(item) >= unsigned(kTicketItemCount))
        throw ETicketError(QStringLiteral("Ticket item %1 is out of range").arg(int(item)));
    return item;
}

} // namespace

TKoviChatTicket::TKoviChatTicket(bool FromTheScratch, const IOwnRequisites* Requisites)
{
    // A received ticket counts its requisites as already set. A new one only gets working copies,
    // and stays unset until an own requisite is written once the deal type is known.
    if (FromTheScratch)
        InitFromSettings(Requisites ? *Requisites : OwnRequisitesSource());
    else
        fDetailsSet = true;
}

void TKoviChatTicket::InitFromSettings(const IOwnRequisites& Requisites)
{
    fTmpDetails1 = Requisites.Requisites();
    fTmpDetails2 = Requisites.Requisites2();
    SetItemValue(tiPrivateCom, Requisites.LocalComment());
}

void TKoviChatTicket::Assign(const TKoviChatTicket* Source, bool CpDetails)
{
    if (!Source)
        return;
    fDealType = Source->fDealType;
    fSellBuy = Source->fSellBuy;
    fValues = Source->fValues;
    fDetailsSet = Source->fDetailsSet;
    fTmpDetails1 = Source->fTmpDetails1;
    fTmpDetails2 = Source->fTmpDetails2;
    if (!CpDetails) {
        fValues[tiTheirDetails].clear();
        fValues[tiTheirDetails2].clear();
    }
}

void TKoviChatTicket::Clear()
{
    fDealType = dtUnknown;
    fSellBuy = sbUnknown;
    fPrevDealType = dtUnknown;
    fPrevSellBuy = sbUnknown;
    for (int i = 0; i < kTicketItemCount; ++i) {
        fValues[i].clear();
        fOldValues[i].clear();
    }
}

void TKoviChatTicket::DiscardChanges()
{
    SetDealType(fPrevDealType);
    SetSellBuy(fPrevSellBuy);
    // Copies straight into fValues, bypassing SetItemValue, so restoring own requisites does not
    // set DetailsSet.
    for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i)
        fValues[i] = fOldValues[i];
}

TTicketItems TKoviChatTicket::GetChangedItems() const
{
    TTicketItems changed;
    if (fDealType != fPrevDealType)
        changed.Include(tiDealType);
    if (fSellBuy != fPrevSellBuy)
        changed.Include(tiSellBuy);
    for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i)
        if (fValues[i] != fOldValues[i])
            changed.Include(TTicketItem(i));
    return changed;
}

QString TKoviChatTicket::GetSellBuyVal(TDealType aDealType, TSellBuy aSellBuy)
{
    // The side text depends on the deal type: side index 1 reads BUY/SELL for a swap, LEND for an
    // interbank loan and SELL otherwise.
    const auto& texts = SideTexts(aDealType);
    return (aSellBuy < kSellBuyCount ? texts[aSellBuy] : texts[sbUnknown]).toString();
}

const QString& TKoviChatTicket::ItemValue(TTicketItem Item) const
{
    return fValues[CheckedIndex(Item)];
}

void TKoviChatTicket::SetItemValue(TTicketItem Item, const QString& Value)
{
    fValues[CheckedIndex(Item)] = Value;
    // While the deal type is unknown, writing an own requisite leaves DetailsSet as it is.
    if (fDealType != dtUnknown && (Item == tiOurDetails || Item == tiOurDetails2))
        fDetailsSet = true;
}

const QString& TKoviChatTicket::OldValue(TTicketItem Item) const
{
    return fOldValues[CheckedIndex(Item)];
}

void TKoviChatTicket::SetOldValue(TTicketItem Item, const QString& Value)
{
    fOldValues[CheckedIndex(Item)] = Value;
}

// A value outside the enumeration is taken as unknown, so the code written always names it.
void TKoviChatTicket::SetDealType(TDealType Value)
{
    fDealType = Value < kDealTypeCount ? Value : dtUnknown;
    SetItemValue(tiDealType, DealTypeCode(fDealType).toString());
}

void TKoviChatTicket::SetSellBuy(TSellBuy Value)
{
    fSellBuy = Value < kSellBuyCount ? Value : sbUnknown;
    SetItemValue(tiSellBuy, SellBuyCode(fSellBuy).toString());
}

void TKoviChatTicket::SetPrevDealType(TDealType Value)
{
    fPrevDealType = Value < kDealTypeCount ? Value : dtUnknown;
    SetOldValue(tiDealType, DealTypeCode(fPrevDealType).toString());
}

void TKoviChatTicket::SetPrevSellBuy(TSellBuy Value)
{
    fPrevSellBuy = Value < kSellBuyCount ? Value : sbUnknown;
    SetOldValue(tiSellBuy, SellBuyCode(fPrevSellBuy).toString());
}

QString TKoviChatTicket::AsJson() const
{
    return WriteTicketJson(fValues);
}

void TKoviChatTicket::SetAsJson(const QString& Json)
{
    // The changes are discarded first, so even text that is not JSON leaves the ticket at its old
    // version.
    DiscardChanges();
    std::vector<TTicketJsonMember> members;
    switch (ReadTicketJson(Json, members)) {
    case TTicketJsonKind::Invalid:
        return;
    case TTicketJsonKind::NotObject:
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    case TTicketJsonKind::Object:
        break;
    }
    for (const TTicketJsonMember& member : members) {
        SetItemValue(member.Item, member.Text);
        // Setting the deal type and side again rewrites the item with the table's code. A deal
        // type code that differs only in ASCII letter case takes the table's spelling, and an
        // unmatched side code becomes the unknown side's code.
        if (member.Item == tiDealType)
            SetDealType(DealTypeFromCode(member.Text));
        else if (member.Item == tiSellBuy)
            SetSellBuy(SellBuyFromCode(member.Text));
    }
}

QString TKoviChatTicket::GetCSVText(const QString& aText)
{
    if (aText.isEmpty())
        return QStringLiteral(";");
    // Example: the text a"b becomes "a""b"; with the inner quote doubled.
    return u'"' % QString(aText).replace(u'"', QStringLiteral("\"\"")) % u"\";";
}

QString TKoviChatTicket::GetCSVTypedText(const QString& aText)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // Example: -5 becomes '-5 and then the cell "'-5";.
    if (!aText.isEmpty() && formulaStarts.contains(aText.front()))
        return GetCSVText(u'\'' + aText);
    return GetCSVText(aText);
}

void TKoviChatTicket::SaveToCSV(QString& Target, bool Headers) const
{
    // Items people type; the others hold numbers, dates and codes, which are left as they are.
    static const TTicketItems typed{tiOurDetails, tiOurDetails2, tiTheirDetails, tiTheirDetails2,
                                    tiCom1,       tiCom2,        tiSecName};
    QString row;
    if (Headers) {
        row = QStringLiteral("DEALTYPE;DEALDIR;");
        for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i)
            row += ItemCsvColumns[i] % u';';
    } else {
        // The side column holds the side's display text for the deal type, not its code. Every
        // cell ends in a separator, including empty ones.
        row = GetCSVText(DealTypeCode(fDealType).toString()) + GetCSVText(GetSellBuyVal(fDealType, fSellBuy));
        for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i)
            row += typed.Contains(TTicketItem(i)) ? GetCSVTypedText(fValues[i]) : GetCSVText(fValues[i]);
    }
    // Drops the separator after the last cell, so header and data rows end without one.
    row.chop(1);
    Target += row;
}
