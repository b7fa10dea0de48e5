#pragma once
// The talks: every answered or refused call with its list record and stored body, and the
// talk-list sequence number that moves on with every change of a record, so a dealer asks for
// what changed since the number he holds. With a database attached, every change is written there
// before it counts, and a restarted server finds the talks, their bodies and their numbers again.
// Nothing here knows about connections.

#include "server/change_index.h"
#include "server/dealing_store.h"
#include "server/server_config.h"

#include "protocol/data_bodies.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <vector>

class TPartyDirectory;

// A dealer as a talk names him; the pointers refer into the server's configuration.
struct TTalkParty {
    const TUserConfig* User = nullptr;
    const TFirmConfig* Firm = nullptr;
};

// The party as call and talk bodies carry it; empty blocks for nobody.
TCMUserBlock PartyUserBlock(const TTalkParty& party);
TFirmTable PartyFirm(const TTalkParty& party);

// What a call carries into its talk.
struct TTalkOpening {
    TTalkParty Caller;
    TTalkParty Callee;
    QString Subject;
    TChatCallFlags Flags = 0;
    qint64 Placed = 0; // Unix seconds: when the call was placed, the talk's start
};

class TTalkRegistry {
public:
    // List status letters.
    static constexpr char kActive = 'A';
    static constexpr char kRefused = 'R';
    static constexpr char kFinished = 'F';
    // Confirmation letters of the list record.
    static constexpr char kConfirmed = 'Y';
    static constexpr char kNotConfirmed = 'N';

    struct TTalk {
        int No = 0;
        TTalkOpening Opening;
        qint64 End = 0; // Unix seconds; 0 while the talk runs
        char Status = kActive;
        bool CallerConfirmed = false;
        bool CalleeConfirmed = false;
        QByteArray Body; // stored records, see BodyRecord
    };

    // Called with the reason when a change that happens anyway (a talk's end, a refusal, a lost
    // connection's mark) could not be written to the database.
    using TStoreFailed = std::function<void(const QString& reason)>;

    int SeqNum() const { return fChanges.SeqNum(); }

    // Takes the stored talks and keeps every later change in `store`. A talk that was still
    // running when the server stopped has lost both dealers: it ends at `now`. Throws
    // EDealingStoreError when the database cannot be read or written.
    void Load(TDealingStore& store, TPartyDirectory& parties, qint64 now, TStoreFailed storeFailed);

    // A running talk of an answered call; returns its number (numbers start at 1 and never
    // repeat). Throws EDealingStoreError, and opens nothing, when it cannot be stored.
    int Open(const TTalkOpening& opening);
    // A call that ended refused, as a talk that never ran; returns its number.
    int AddRefused(const TTalkOpening& opening, qint64 end);
    // Null for a number never given.
    const TTalk* Find(int no) const;
    int Count() const { return int(fTalks.size()); }

    // Stores a talk command in the body when its letter is one a body keeps and the body still
    // fits one message with it; true when stored. The text is the bytes as they travelled.
    // Throws EDealingStoreError, and keeps nothing, when it cannot be written.
    bool Store(int no, qint64 time, bool byCaller, char letter, const QByteArray& text);
    // A talk command as a dealer sent it: stored as Store does and, for 'c' and 'u', the
    // confirmation recorded as SetConfirmed does, both in one transaction. Throws
    // EDealingStoreError, keeping nothing, when it cannot be written.
    struct TStored {
        bool Stored = false;
        bool ConfirmationChanged = false; // SeqNum moved on
    };
    TStored StoreMessage(int no, qint64 time, bool byCaller, char letter, const QByteArray& text);
    // The same for the mark a lost connection leaves: kept in memory even when the database
    // cannot take it.
    void StoreLostConnection(int no, qint64 time, bool byCaller);
    // Records a confirmation ('c') or its revocation ('u') of one side; true when the record
    // changed, which moved SeqNum on. Throws EDealingStoreError, changing nothing, when it
    // cannot be written.
    bool SetConfirmed(int no, bool byCaller, bool confirmed);
    // Ends a running talk; true when it ran, which moved SeqNum on. The talk ends even when the
    // database cannot take it (a restart ends it there).
    bool End(int no, qint64 time);

    // The list record: the caller is the first party, the called dealer the second.
    TCMTalkTable Record(int no) const;
    // One page of the talks of a firm (as either party) changed after `seqNum`, in the order they
    // changed, as a list body of at most `maxCount` records; see TChangeIndex::Page.
    struct TListPage {
        QByteArray Body;
        int Address = 0;
        bool Last = false;
    };
    TListPage ChangedAfter(int seqNum, const QString& firmID, int maxCount) const;
    // True when the firm is one of the talk's parties.
    static bool Concerns(const TTalk& talk, const QString& firmID);

    // The letters a stored body keeps: everything a replay shows. Acknowledgements and the
    // ticket-editing signal 'v' are transient.
    static bool IsStoredLetter(char letter);
    // One body record: time (BE int64 Unix seconds), origin ('F' when the calling dealer wrote
    // it, 'T' when the called one did), the letter, the text, then the bytes 1 and 10.
    static QByteArray BodyRecord(qint64 time, bool byCaller, char letter, const QByteArray& text);

private:
    int Add(const TTalkOpening& opening, char status, qint64 end);
    TTalk* Get(int no);
    // Writes the talk's record with the next change mark, and `bodyRecord` when not empty, in one
    // transaction. Throws EDealingStoreError.
    void Save(const TTalk& talk, const QByteArray& bodyRecord = {});
    void SaveBodyRecord(int no, const QByteArray& record);
    void ReportStoreFailure(const EDealingStoreError& e) const;

    std::map<int, TTalk> fTalks; // by number
    TChangeIndex fChanges;
    int fLastNo = 0;
    TDealingStore* fStore = nullptr; // not owned; null keeps the talks in memory only
    TStoreFailed fStoreFailed;
};
