/*
 * Keeps the trades in a map by number and writes each add or replace to the database before
 * changing memory. A TChangeIndex gives every changed trade a mark, so a firm can be sent the
 * trades changed after a sequence number it holds. Load rebuilds the trades, their marks and the
 * trade-number, sequence and order-number counters from the store, and must run before the
 * database is used. Add and Replace then go through Save. Find, Concerns and Record serve lookups
 * and list records, and ChangedAfter packs those records into one list body.
 */
#include "server/trade_registry.h"

#include "server/party_directory.h"

namespace {

// A null pointer gives an empty id, which is what an outside counterparty firm or an unnamed
// dealer is stored with.
QString IdOf(const auto* entry)
{
    return entry ? entry->ID : QString();
}

// `seq` is the change mark the row is written with, so a restart finds each trade at the same
// place in the change order.
TDealingStore::TTradeRow Row(const TTradeRegistry::TTrade& trade, int seq)
{
    TDealingStore::TTradeRow row;
    row.No = trade.No;
    row.UserID = IdOf(trade.User);
    row.FirmID = IdOf(trade.Firm);
    row.CpFirmID = IdOf(trade.CpFirm);
    row.CpFirmCode = trade.CpFirmCode;
    row.CpFirmName = trade.CpFirmName;
    row.CpUserID = IdOf(trade.CpUser);
    row.CpUserName = trade.CpUserName;
    row.CpUserEmail = trade.CpUserEmail;
    row.TradeDate = trade.TradeDate;
    row.EntryDate = trade.EntryDate;
    row.Status = trade.Status;
    row.DealType = trade.DealType;
    row.TalkNo = trade.TalkNo;
    row.OrderNo = trade.OrderNo;
    row.MatchQty = trade.MatchQty;
    row.StatusText = trade.StatusText;
    row.Ticket = trade.Ticket;
    row.Seq = seq;
    return row;
}

} // namespace

void TTradeRegistry::Load(TDealingStore& store, TPartyDirectory& parties)
{
    fStore = &store;
    // Each stored trade gets back its own change mark through Restore, so change lists asked for
    // after a restart still see the order the trades changed in.
    store.ForEachTrade([&](TDealingStore::TTradeRow& row) {
        TTrade trade;
        trade.No = row.No;
        trade.User = parties.User(row.UserID);
        trade.Firm = parties.Firm(row.FirmID);
        trade.CpFirm = parties.Firm(row.CpFirmID);
        trade.CpFirmCode = std::move(row.CpFirmCode);
        trade.CpFirmName = std::move(row.CpFirmName);
        trade.CpUser = parties.User(row.CpUserID);
        trade.CpUserName = std::move(row.CpUserName);
        trade.CpUserEmail = std::move(row.CpUserEmail);
        trade.TradeDate = row.TradeDate;
        trade.EntryDate = row.EntryDate;
        trade.Status = row.Status;
        trade.DealType = std::move(row.DealType);
        trade.TalkNo = row.TalkNo;
        trade.OrderNo = row.OrderNo;
        trade.MatchQty = row.MatchQty;
        trade.StatusText = std::move(row.StatusText);
        trade.Ticket = std::move(row.Ticket);
        fChanges.Restore(row.No, row.Seq);
        // The hint at the end inserts cheaply when rows arrive in ascending number order; std::map
        // stays correct for any other order.
        fTrades.emplace_hint(fTrades.end(), row.No, std::move(trade));
    });
    fChanges.ContinueFrom(int(store.Counter(TDealingStore::ctTradeSeq)));
    // The next number is above both the stored counter and the highest loaded trade. For example,
    // a counter of 7 and a highest trade of 9 make the next trade 10.
    fLastNo = std::max(fLastNo, int(store.Counter(TDealingStore::ctTradeNo)));
    if (!fTrades.empty())
        fLastNo = std::max(fLastNo, fTrades.rbegin()->first);
    fLastOrderNo = std::max(fLastOrderNo, store.Counter(TDealingStore::ctOrderNo));
}

void TTradeRegistry::Save(const TTrade& trade)
{
    // Without a store, changes live in memory only and cannot fail here.
    if (!fStore)
        return;
    TDealingStore::TTransaction transaction(*fStore);
    // The row and the mark it takes from the change index go in one transaction, and Commit is
    // reached only when SaveTrade did not throw.
    fStore->SaveTrade(Row(trade, fChanges.NextMark()));
    transaction.Commit();
}

int TTradeRegistry::Add(TTrade trade)
{
    // Numbering happens before saving, but fLastNo moves only after Save succeeds. With fLastNo 4
    // the trade becomes 5; if Save throws, 5 is offered again next time and nothing is added.
    trade.No = fLastNo + 1;
    Save(trade);
    fLastNo = trade.No;
    fChanges.Touch(trade.No);
    const int no = trade.No;
    fTrades.emplace_hint(fTrades.end(), no, std::move(trade));
    return no;
}

void TTradeRegistry::Replace(const TTrade& trade)
{
    const auto it = fTrades.find(trade.No);
    // A number with no trade is ignored without storing anything.
    if (it == fTrades.end())
        return;
    // The store is written first, so a throw leaves the trade in memory and its change mark
    // unchanged.
    Save(trade);
    it->second = trade;
    fChanges.Touch(trade.No);
}

const TTradeRegistry::TTrade* TTradeRegistry::Find(int no) const
{
    const auto it = fTrades.find(no);
    return it == fTrades.end() ? nullptr : &it->second;
}

bool TTradeRegistry::Concerns(const TTrade& trade, const TFirmConfig* firm)
{
    // The test compares pointers, so the trade must point at the very firm entry passed in. A null
    // firm concerns no trade.
    return firm && trade.Firm == firm;
}

// For an outside counterparty, CpFirmID stays empty and the captured code fills the short-name
// field.
TCMTradeTable TTradeRegistry::Record(const TTrade& trade)
{
    TCMTradeTable record;
    record.TradeNo = trade.No;
    if (trade.User) {
        record.UserID = trade.User->ID;
        record.UserName = trade.User->Name;
        record.UserEMail = trade.User->Email;
    }
    record.TradeDate = DecodeUnixDateTime(trade.TradeDate);
    record.EntryDate = DecodeUnixDateTime(trade.EntryDate);
    if (trade.Firm)
        record.Firm = {trade.Firm->ID, trade.Firm->Name, trade.Firm->ShortName};
    if (trade.CpFirm) {
        record.CpFirmID = trade.CpFirm->ID;
        record.CpFirmName = trade.CpFirm->Name;
        record.CpFirmShort = trade.CpFirm->ShortName;
    } else {
        record.CpFirmName = trade.CpFirmName;
        record.CpFirmShort = trade.CpFirmCode;
    }
    if (trade.CpUser) {
        record.CpUserID = trade.CpUser->ID;
        record.CpUserName = trade.CpUser->Name;
        record.CpUserEmail = trade.CpUser->Email;
    } else {
        record.CpUserName = trade.CpUserName;
        record.CpUserEmail = trade.CpUserEmail;
    }
    record.Status = trade.Status;
    record.DealType = trade.DealType;
    record.TalkNo = trade.TalkNo;
    record.OrderNo = trade.OrderNo;
    record.MatchQty = trade.MatchQty;
    record.StatusText = trade.StatusText;
    return record;
}

TTradeRegistry::TListPage TTradeRegistry::ChangedAfter(int seqNum, const TFirmConfig* viewer, int maxCount) const
{
    // Only trades of the viewing firm count toward the page; the index decides which numbers and
    // how many fit after `seqNum`.
    const TChangeIndex::TPage page = fChanges.Page(seqNum, maxCount, [&](int no) {
        const TTrade* trade = Find(no);
        return trade && Concerns(*trade, viewer);
    });
    // The body is a header holding the record count and record size as big-endian 32-bit values,
    // then the fixed-size records. Three trades, for example, take kListHeaderSize plus three
    // times TCMTradeTable::kSize bytes, and the count field reads 3.
    QByteArray body(kListHeaderSize + qsizetype(page.Numbers.size()) * TCMTradeTable::kSize, '\0');
    WriteBE32(body.data(), int32_t(page.Numbers.size()));
    WriteBE32(body.data() + 4, TCMTradeTable::kSize);
    char* p = body.data() + kListHeaderSize;
    for (const int no : page.Numbers) {
        Record(*Find(no)).WriteTo(p);
        p += TCMTradeTable::kSize;
    }
    return {body, page.Address, page.Last};
}
