// The ticket-change message: the changed items of a ticket as groups of five fields (tag, "OLD",
// old value, "NEW", new value), fields joined by the character 4, groups by the character 3. Its
// tags name the requisites by caller and called dealer, so each side reads them as its own or
// the counterparty's through the talk's direction.

#include "core/manager.h"
#include "core/talk.h"
#include "diag/debug_console.h"
#include "ticket/ticket.h"
#include "ticket/ticket_values.h"

#include <QStringList>

namespace {

// ApplyTicketChange splits on these in this order: first into groups on character 3, then each
// group into fields on character 4.
const QChar kGroupSeparator(3);
const QChar kFieldSeparator(4);
const QString kLineBreak = QStringLiteral("\r\n");

// Fields come out as tag, OLD, old value, NEW, new value. ApplyTicketChange reads back only
// positions 0, 2 and 4, so the words OLD and NEW are never checked.
QString Group(QStringView tag, const QString& oldValue, const QString& newValue)
{
    return tag.toString() + kFieldSeparator + u"OLD" + kFieldSeparator + oldValue + kFieldSeparator + u"NEW" +
           kFieldSeparator + newValue;
}

// The readable form: label X, old 1 and new 2 give "X:1->2". The transcript and the kept copy of a
// sent change use this form.
QString Line(QStringView label, const QString& oldValue, const QString& newValue)
{
    return label.toString() + u':' + oldValue + u"->" + newValue;
}

} // namespace

// Renders one changed item as a transport group or as a readable line. Deal type and side come
// from the ticket's own previous and current fields, not from OldValue and ItemValue. The deal
// type's code travels, while its caption is shown.
QString TKoviChatTalk::TicketChangeText(TTicketItem aItem, bool forTransport) const
{
    const TKoviChatTicket& t = *fTicket;
    if (aItem == tiDealType) {
        if (forTransport)
            return Group(ItemTransportTags[aItem][fCallDirection], DealTypeCode(t.PrevDealType()).toString(),
                         DealTypeCode(t.DealType()).toString());
        return Line(u"DEAL", DealTypeCaption(t.PrevDealType()), DealTypeCaption(t.DealType()));
    }
    if (aItem == tiSellBuy) {
        // A side's text depends on the deal type, so the old side is paired with the previous deal
        // type and the new side with the current one.
        const QString oldSide = GetSellBuyVal(t.PrevDealType(), t.PrevSellBuy(), forTransport);
        const QString newSide = GetSellBuyVal(t.DealType(), t.SellBuy(), forTransport);
        if (forTransport)
            return Group(ItemTransportTags[aItem][fCallDirection], oldSide, newSide);
        // The label follows the current deal type only: interbank lending reads LEND_BORROW, every
        // other type SELL_BUY.
        return Line(t.DealType() == dtInerbankLend ? u"LEND_BORROW" : u"SELL_BUY", oldSide, newSide);
    }
    if (forTransport)
        return Group(ItemTransportTags[aItem][fCallDirection], t.OldValue(aItem), t.ItemValue(aItem));
    return Line(ItemJsonKeys[aItem], t.OldValue(aItem), t.ItemValue(aItem));
}

// Items are walked in enumeration order, so groups and lines keep a fixed order. Both lists come
// from the same changed set and stay parallel. With nothing changed, the result is empty and
// fNotDeliveredTicket is cleared.
QString TKoviChatTalk::BuildTicketChangeMessage()
{
    QStringList groups;
    QStringList lines;
    const TTicketItems changed = fTicket->GetChangedItems();
    for (int i = 0; i < kTicketItemCount; ++i) {
        if (!changed.Contains(TTicketItem(i)))
            continue;
        groups << TicketChangeText(TTicketItem(i), true);
        lines << TicketChangeText(TTicketItem(i), false);
    }
    // Kept as a side effect: the readable lines of this same change, joined by CR LF.
    fNotDeliveredTicket = lines.join(kLineBreak);
    return groups.join(kGroupSeparator);
}

// Writes a received change into the ticket and returns its readable lines. LoadTalkBody calls it
// for each 't' record, so the ticket ends in the state of the last change replayed. An empty text
// yields no groups, not one empty group, and so an empty result.
QString TKoviChatTalk::ApplyTicketChange(const QString& aText)
{
    QStringList lines;
    const QStringList groups = aText.isEmpty() ? QStringList() : aText.split(kGroupSeparator);
    for (const QString& rawGroup : groups) {
        const QString group = TrimBlanks(rawGroup);
        QStringList fields = group.split(kFieldSeparator);
        // More than five fields throws for the whole message, after earlier groups were already
        // applied. Fewer fields are padded with empty strings, so a bare tag "X" reads as old and
        // new both empty.
        if (fields.size() > 5)
            throw EKoviChatManagerError(QStringLiteral("Invalid ticket - %1").arg(group));
        for (QString& f : fields)
            f = TrimBlanks(f);
        while (fields.size() < 5)
            fields << QString();
        const QString& tag = fields[0];
        const QString& oldValue = fields[2];
        const QString& newValue = fields[4];

        // Deal type and side go through their own setters rather than SetOldValue and
        // SetItemValue, matching how TicketChangeText reads them back for the line.
        if (tag == ItemTransportTags[tiDealType][fCallDirection]) {
            fTicket->SetPrevDealType(DealTypeFromCode(oldValue));
            fTicket->SetDealType(DealTypeFromCode(newValue));
            lines << TicketChangeText(tiDealType, false);
            continue;
        }
        if (tag == ItemTransportTags[tiSellBuy][fCallDirection]) {
            fTicket->SetPrevSellBuy(SellBuyFromTransport(oldValue));
            fTicket->SetSellBuy(SellBuyFromTransport(newValue));
            lines << TicketChangeText(tiSellBuy, false);
            continue;
        }
        // The private comment is never negotiated, so its tag is not looked for.
        bool found = false;
        // Only the negotiated range is searched, and the first item whose tag matches takes the
        // values.
        for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem && !found; ++i) {
            const auto item = TTicketItem(i);
            if (tag != ItemTransportTags[item][fCallDirection])
                continue;
            fTicket->SetOldValue(item, oldValue);
            fTicket->SetItemValue(item, newValue);
            lines << TicketChangeText(item, false);
            found = true;
        }
        if (found)
            continue;
        // An unmatched tag is still shown, with the raw tag as its label, and the ticket is left
        // untouched.
        lines << Line(tag, oldValue, newValue);
        if (fChatManager->DebugMode())
            DebugWrite(kLineBreak + QStringLiteral("Invalid item in negotiation #%1 - %2").arg(fServerTalkID).arg(group) +
                       kLineBreak);
    }
    return lines.join(kLineBreak);
}

// Makes the current values the new baseline: afterwards previous and current agree for the deal
// type, the side and every negotiated item.
void TKoviChatTalk::CommitTicket()
{
    fTicket->SetPrevDealType(fTicket->DealType());
    fTicket->SetPrevSellBuy(fTicket->SellBuy());
    for (int i = kFirstNegotiatedItem; i <= kLastNegotiatedItem; ++i)
        fTicket->SetOldValue(TTicketItem(i), fTicket->ItemValue(TTicketItem(i)));
    fTicketIsChanging = false;
}
