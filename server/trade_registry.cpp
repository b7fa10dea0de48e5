#include "server/trade_registry.h"

#include "server/trade_ticket.h"

int TTradeRegistry::Add(TTrade trade)
{
    const int no = fTrades.empty() ? 1 : fTrades.rbegin()->first + 1;
    trade.No = no;
    fChanges.Touch(no);
    fTrades.emplace(no, std::move(trade));
    return no;
}

const TTradeRegistry::TTrade* TTradeRegistry::Find(int no) const
{
    const auto it = fTrades.find(no);
    return it == fTrades.end() ? nullptr : &it->second;
}

TTradeRegistry::TTrade* TTradeRegistry::Edit(int no)
{
    const auto it = fTrades.find(no);
    return it == fTrades.end() ? nullptr : &it->second;
}

void TTradeRegistry::Changed(int no)
{
    if (Find(no))
        fChanges.Touch(no);
}

bool TTradeRegistry::Concerns(const TTrade& trade, const TFirmConfig* firm)
{
    return firm && (trade.Firm == firm || trade.CpFirm == firm);
}

bool TTradeRegistry::SeesFromCapturerSide(const TTrade& trade, const TFirmConfig* viewer)
{
    // A trade within one firm is seen as its dealer captured it.
    return viewer == trade.Firm || viewer != trade.CpFirm;
}

TCMTradeTable TTradeRegistry::Record(const TTrade& trade, const TFirmConfig* viewer)
{
    struct TSide {
        const TFirmConfig* Firm;
        QString UserID, UserName, UserEmail;
    };
    const TSide capturer{trade.Firm, trade.User ? trade.User->ID : QString(), trade.User ? trade.User->Name : QString(),
                         trade.User ? trade.User->Email : QString()};
    const TSide counterparty{trade.CpFirm, trade.CpUser ? trade.CpUser->ID : QString(),
                             trade.CpUser ? trade.CpUser->Name : trade.CpUserName,
                             trade.CpUser ? trade.CpUser->Email : trade.CpUserEmail};
    const bool fromCapturer = SeesFromCapturerSide(trade, viewer);
    const TSide& own = fromCapturer ? capturer : counterparty;
    const TSide& other = fromCapturer ? counterparty : capturer;

    TCMTradeTable record;
    record.TradeNo = trade.No;
    record.UserID = own.UserID;
    record.UserName = own.UserName;
    record.UserEMail = own.UserEmail;
    record.TradeDate = DecodeUnixDateTime(trade.TradeDate);
    record.EntryDate = DecodeUnixDateTime(trade.EntryDate);
    if (own.Firm)
        record.Firm = {own.Firm->ID, own.Firm->Name, own.Firm->ShortName};
    if (other.Firm) {
        record.CpFirmID = other.Firm->ID;
        record.CpFirmName = other.Firm->Name;
        record.CpFirmShort = other.Firm->ShortName;
    }
    record.CpUserID = other.UserID;
    record.CpUserName = other.UserName;
    record.CpUserEmail = other.UserEmail;
    record.Status = trade.Status;
    record.DealType = trade.DealType;
    record.TalkNo = trade.TalkNo;
    record.OrderNo = trade.OrderNo;
    record.MatchQty = trade.MatchQty;
    record.StatusText = trade.StatusText;
    return record;
}

QString TTradeRegistry::TicketFor(const TTrade& trade, const TFirmConfig* viewer)
{
    return SeesFromCapturerSide(trade, viewer) ? trade.Ticket : MirroredTicket(trade.Ticket);
}

TTradeRegistry::TListPage TTradeRegistry::ChangedAfter(int seqNum, const TFirmConfig* viewer, int maxCount) const
{
    const TChangeIndex::TPage page = fChanges.Page(seqNum, maxCount, [&](int no) {
        const TTrade* trade = Find(no);
        return trade && Concerns(*trade, viewer);
    });
    QByteArray body(kListHeaderSize + qsizetype(page.Numbers.size()) * TCMTradeTable::kSize, '\0');
    WriteBE32(body.data(), int32_t(page.Numbers.size()));
    WriteBE32(body.data() + 4, TCMTradeTable::kSize);
    char* p = body.data() + kListHeaderSize;
    for (const int no : page.Numbers) {
        Record(*Find(no), viewer).WriteTo(p);
        p += TCMTradeTable::kSize;
    }
    return {body, page.Address, page.Last};
}
