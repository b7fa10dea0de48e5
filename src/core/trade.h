#pragma once
// A trade captured from a talk, as the server lists it: who made it with whom, its status (the
// exchange order's status for deals that become orders) and its ticket, which arrives separately.

#include "core/talk.h"
#include "ticket/ticket_codes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>

class TKoviChatFirm;
class TKoviChatTicket;
struct TCMTradeTable;

enum TKoviTradeStatus : uint8_t {
    trUnknown = 0,
    trExtracted,
    trConfirmed,
    trCancelled,
    trOrderRejected,
    trOrderPlaced,
    trWithdrawingOrder,
    trOrderWithdrawn,
    trMatched,
};
inline constexpr int kTradeStatusCount = trMatched + 1;

// The letter of a trade record by status; trUnknown has none (0).
inline constexpr std::array<char, kTradeStatusCount> TradeStatusLetters = {0, 'E', 'F', 'C', 'R', 'O', 'w', 'W', 'M'};
// The word of the CSV export and of the status column.
inline constexpr std::array<QStringView, kTradeStatusCount> TradeStatusWords = {
    u"Unknown", u"Extracted", u"Confirmed", u"Cancelled", u"OrderRejected",
    u"OrderPlaced", u"WithdrawingOrder", u"OrderWithdrawn", u"Matched",
};

// Letter case counts ("w" is being withdrawn, "W" withdrawn); any other letter is trUnknown.
TKoviTradeStatus TradeStatusFromLetter(char letter);
// 0 for trUnknown and for values outside the enumeration.
char TradeStatusLetter(TKoviTradeStatus status);
// "Unknown" for values outside the enumeration.
QStringView TradeStatusWord(TKoviTradeStatus status);

class TKoviChatTrade {
public:
    TKoviChatTrade();
    ~TKoviChatTrade();
    TKoviChatTrade(const TKoviChatTrade&) = delete;
    TKoviChatTrade& operator=(const TKoviChatTrade&) = delete;

    // Takes every field of a trade record except the talk (see SetTalk); the firms are the
    // manager's, resolved from the record's ids. The ticket and TradeNo stay.
    void SetFromRecord(const TCMTradeTable& aRecord, TKoviChatFirm* aFirm, TKoviChatFirm* aCpFirm);
    void SetTradeNo(int32_t aTradeNo) { fTradeNo = aTradeNo; }
    // The talk the trade came from; aTalk is null when that talk is not known here.
    void SetTalk(int32_t aTalkID, TKoviChatTalk* aTalk);
    // The trade's ticket was received (its JSON was put into Ticket()).
    void SetHasTicket(bool aValue) { fHasTicket = aValue; }

    int32_t TradeNo() const { return fTradeNo; }
    const QString& UserID() const { return fUserID; }
    const QString& UserName() const { return fUserName; }
    const QString& UserEMail() const { return fUserEMail; }
    const QDateTime& TradeDate() const { return fTradeDate; }
    const QDateTime& EntryDate() const { return fEntryDate; }
    TKoviChatFirm* Firm() const { return fFirm; }
    TKoviChatFirm* CpFirm() const { return fCpFirm; }
    const QString& CpFirmShort() const { return fCpFirmShort; }
    const QString& CpFirmName() const { return fCpFirmName; }
    const QString& CpUserID() const { return fCpUserID; }
    const QString& CpUserName() const { return fCpUserName; }
    const QString& CpUserEmail() const { return fCpUserEmail; }
    TKoviTradeStatus Status() const { return fStatus; }
    TDealType DealType() const { return fDealType; }
    int64_t OrderNo() const { return fOrderNo; }
    int64_t MatchQty() const { return fMatchQty; }
    const QString& StatusText() const { return fStatusText; }
    int32_t TalkID() const { return fTalkID; }
    TKoviChatTalk* Talk() const { return fTalk; }
    TKoviChatTicket* Ticket() const { return fTicket.get(); }
    bool HasTicket() const { return fHasTicket; }

    // Appends the header row (IncludeHeaders) and the data row of the trade and its ticket; with
    // IncludeText the transcript of its talk (trade_csv.cpp).
    void SaveToCSV(QStringList& Lines, bool IncludeHeaders, bool IncludeText, TTalkDisplayOptions Options) const;
    // The same rows as a UTF-8 file with a byte-order mark, replaced whole or left as it was.
    void SaveToCSV(const QString& aCSVName, bool IncludeHeaders, bool IncludeText, TTalkDisplayOptions Options) const;

private:
    int32_t fTradeNo = 0;
    QString fUserID, fUserName, fUserEMail;
    QDateTime fTradeDate;
    QDateTime fEntryDate;
    TKoviChatFirm* fFirm = nullptr;   // not owned
    TKoviChatFirm* fCpFirm = nullptr; // not owned
    QString fCpFirmShort, fCpFirmName;
    QString fCpUserID, fCpUserName, fCpUserEmail;
    TKoviTradeStatus fStatus = trUnknown;
    TDealType fDealType = dtUnknown;
    int64_t fOrderNo = 0;
    int64_t fMatchQty = 0;
    QString fStatusText;
    int32_t fTalkID = 0;
    TKoviChatTalk* fTalk = nullptr; // not owned
    std::unique_ptr<TKoviChatTicket> fTicket;
    bool fHasTicket = false;
};
