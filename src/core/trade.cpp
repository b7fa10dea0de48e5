/*
 * Maps trade status letters and words to the status enumeration, and fills a trade from a server
 * record and from the talk it came from. The letter lookup scans from index 1, so the zero letter
 * of trUnknown is never matched.
 */
#include "core/trade.h"

#include "protocol/data_bodies_trades.h"
#include "ticket/ticket.h"

TKoviTradeStatus TradeStatusFromLetter(char letter)
{
    if (letter == 0)
        return trUnknown;
    for (int s = 1; s < kTradeStatusCount; ++s)
        if (TradeStatusLetters[s] == letter)
            return TKoviTradeStatus(s);
    return trUnknown;
}

char TradeStatusLetter(TKoviTradeStatus status)
{
    // An out-of-range value, possible through a cast, gives 0 instead of reading past the table.
    return unsigned(status) < unsigned(kTradeStatusCount) ? TradeStatusLetters[status] : char(0);
}

QStringView TradeStatusWord(TKoviTradeStatus status)
{
    // Out-of-range values fall back to the word of trUnknown.
    return TradeStatusWords[unsigned(status) < unsigned(kTradeStatusCount) ? status : trUnknown];
}

// The ticket is filled from the trade body, so it takes no requisites from the settings.
TKoviChatTrade::TKoviChatTrade() : fTicket(std::make_unique<TKoviChatTicket>(false)) {}

TKoviChatTrade::~TKoviChatTrade() = default;

void TKoviChatTrade::SetFromRecord(const TCMTradeTable& aRecord, TKoviChatFirm* aFirm, TKoviChatFirm* aCpFirm)
{
    fTradeDate = aRecord.TradeDate;
    fEntryDate = aRecord.EntryDate;
    fUserID = aRecord.UserID;
    fUserName = aRecord.UserName;
    fUserEMail = aRecord.UserEMail;
    fFirm = aFirm;
    fCpFirm = aCpFirm;
    fCpFirmShort = aRecord.CpFirmShort;
    fCpFirmName = aRecord.CpFirmName;
    fCpUserID = aRecord.CpUserID;
    fCpUserName = aRecord.CpUserName;
    fCpUserEmail = aRecord.CpUserEmail;
    // The status letter and the deal code are decoded here; an unmatched letter becomes trUnknown.
    fStatus = TradeStatusFromLetter(aRecord.Status);
    fDealType = DealTypeFromCode(aRecord.DealType);
    fOrderNo = aRecord.OrderNo;
    fMatchQty = aRecord.MatchQty;
    fStatusText = aRecord.StatusText;
}

void TKoviChatTrade::SetTalk(int32_t aTalkID, TKoviChatTalk* aTalk)
{
    fTalkID = aTalkID;
    fTalk = aTalk;
}
