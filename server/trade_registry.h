#pragma once
// The trades: what dealers captured, each with its counterparty, its ticket and the status the
// back office or the exchange's order system gave it, and the trade-list sequence number that
// moves on with every change. A trade belongs to the firm that captured it: only its dealers list
// it, read its ticket and change it. The counterparty firm captures its own side of a deal as a
// trade of its own. With a database attached, every change is written there before it counts,
// and a restarted server finds the trades and their numbers again. Nothing here knows about
// connections.

#include "server/change_index.h"
#include "server/dealing_store.h"
#include "server/server_config.h"

#include "protocol/data_bodies.h"

#include <QByteArray>

#include <map>

class TPartyDirectory;

class TTradeRegistry {
public:
    // Status letters of the list record.
    static constexpr char kExtracted = 'E';
    static constexpr char kConfirmed = 'F';
    static constexpr char kCancelled = 'C';
    static constexpr char kOrderRejected = 'R';
    static constexpr char kOrderPlaced = 'O';
    static constexpr char kWithdrawingOrder = 'w';
    static constexpr char kOrderWithdrawn = 'W';
    static constexpr char kMatched = 'M';

    struct TTrade {
        int No = 0;
        // The side that captured it. The pointers refer into the server's configuration (or its
        // directory of former firms and dealers).
        const TUserConfig* User = nullptr;
        const TFirmConfig* Firm = nullptr;
        // The counterparty: a firm of the system, or, when CpFirm is null, a firm outside it known
        // only by the code and name the capture gave; its dealer either configured or only named.
        const TFirmConfig* CpFirm = nullptr;
        QString CpFirmCode;
        QString CpFirmName;
        const TUserConfig* CpUser = nullptr;
        QString CpUserName;
        QString CpUserEmail;
        qint64 TradeDate = 0; // Unix seconds: the start of the day, as the dealer sent it
        qint64 EntryDate = 0; // Unix seconds
        char Status = kExtracted;
        QString DealType;     // code, as captured
        int TalkNo = 0;
        qint64 OrderNo = 0;
        qint64 MatchQty = 0;
        QString StatusText;
        QString Ticket;       // JSON as the capturing dealer sent it; empty for none
    };

    int SeqNum() const { return fChanges.SeqNum(); }

    // Takes the stored trades and keeps every later change in `store`. Throws
    // EDealingStoreError when the database cannot be read.
    void Load(TDealingStore& store, TPartyDirectory& parties);

    // Numbers the trade (from 1; numbers never repeat) and records it as changed; returns the
    // number. Throws EDealingStoreError, adding nothing, when it cannot be stored.
    int Add(TTrade trade);
    // Replaces the trade of the same number and moves the sequence number on. Throws
    // EDealingStoreError, changing nothing, when it cannot be stored.
    void Replace(const TTrade& trade);
    // Null for a number never given.
    const TTrade* Find(int no) const;
    const std::map<int, TTrade>& All() const { return fTrades; }

    // The next order number, stored with the trade that gets it.
    qint64 NewOrderNo() { return ++fLastOrderNo; }

    // Only the capturing firm has a trade.
    static bool Concerns(const TTrade& trade, const TFirmConfig* firm);
    // The list record: the capturing dealer and firm first, the counterparty after.
    static TCMTradeTable Record(const TTrade& trade);

    // One page of the trades of a firm changed after `seqNum`, as a list body of at most
    // `maxCount` records; see TChangeIndex::Page.
    struct TListPage {
        QByteArray Body;
        int Address = 0;
        bool Last = false;
    };
    TListPage ChangedAfter(int seqNum, const TFirmConfig* viewer, int maxCount) const;

private:
    void Save(const TTrade& trade);

    std::map<int, TTrade> fTrades; // by number
    TChangeIndex fChanges;
    int fLastNo = 0;
    qint64 fLastOrderNo = 0;
    TDealingStore* fStore = nullptr; // not owned; null keeps the trades in memory only
};
