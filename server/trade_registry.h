#pragma once
// The trades of this run: what dealers captured, each with its two firms, its ticket and the
// status the back office or the exchange's order system gave it, and the trade-list sequence
// number that moves on with every change. A trade belongs to both firms: each lists it from its
// own side. Trades live as long as the server does (a dealer who reconnects finds them again);
// nothing here knows about connections.

#include "server/change_index.h"
#include "server/server_config.h"

#include "protocol/data_bodies.h"

#include <QByteArray>

#include <map>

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
        // The side that captured it. The pointers refer into the server's configuration.
        const TUserConfig* User = nullptr;
        const TFirmConfig* Firm = nullptr;
        // The counterparty: always a configured firm; its dealer either configured or only named.
        const TFirmConfig* CpFirm = nullptr;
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

    // Numbers the trade (from 1) and records it as changed; returns the number.
    int Add(TTrade trade);
    // Null for a number this run never gave.
    const TTrade* Find(int no) const;
    // Change a trade through Edit, then call Changed: that moves the sequence number on.
    TTrade* Edit(int no);
    void Changed(int no);

    // A trade concerns the firms of both its sides.
    static bool Concerns(const TTrade& trade, const TFirmConfig* firm);
    // The list record as `viewer` (one of the trade's firms) sees it: its own side first.
    static TCMTradeTable Record(const TTrade& trade, const TFirmConfig* viewer);
    // The ticket as `viewer` sees it: the counterparty's firm gets the sides and requisites
    // swapped (see MirroredTicket).
    static QString TicketFor(const TTrade& trade, const TFirmConfig* viewer);

    // One page of the trades of a firm changed after `seqNum`, as a list body of at most
    // `maxCount` records; see TChangeIndex::Page.
    struct TListPage {
        QByteArray Body;
        int Address = 0;
        bool Last = false;
    };
    TListPage ChangedAfter(int seqNum, const TFirmConfig* viewer, int maxCount) const;

private:
    static bool SeesFromCapturerSide(const TTrade& trade, const TFirmConfig* viewer);

    std::map<int, TTrade> fTrades; // by number
    TChangeIndex fChanges;
};
