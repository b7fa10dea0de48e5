#pragma once
// The server's data on disk: an SQLite database with the firms and dealers it has served, the
// changed password digests, the talks with their stored records, and the trades with their
// tickets and order status; the numbers it gave are kept with what they number. The talk and trade registries and the password store
// call it; it knows rows, nothing of sessions or connections.
//
// Every change is written in a transaction, so a kill at any moment leaves the last committed
// state. A file that is not this server's database, or a damaged one, is refused with its name
// and left exactly as it was.

#include "diag/error.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

KOVI_DECLARE_ERROR(EDealingStoreError, EKoviError);

struct sqlite3;
struct sqlite3_stmt;

class TDealingStore {
public:
    // Opens the database, creating it when the file does not exist (or is empty). Throws
    // EDealingStoreError naming the file when it cannot be opened, is not this server's
    // database, comes from a newer version or is damaged.
    static std::unique_ptr<TDealingStore> Open(const QString& fileName);
    ~TDealingStore();
    TDealingStore(const TDealingStore&) = delete;
    TDealingStore& operator=(const TDealingStore&) = delete;

    const QString& FileName() const { return fFileName; }

    // Copies the database as it stands into a new file with SQLite's online backup: the copy is
    // a database of its own. The running server holds its file for itself, so this is the way to
    // back it up. Throws EDealingStoreError when `fileName` exists or cannot be written.
    void BackupTo(const QString& fileName);

    // One transaction; scopes opened inside another join it, and only the outermost commits.
    // Destroyed without Commit, it rolls back (an inner scope leaves that to the outer one).
    class TTransaction {
    public:
        explicit TTransaction(TDealingStore& store);
        ~TTransaction();
        TTransaction(const TTransaction&) = delete;
        TTransaction& operator=(const TTransaction&) = delete;
        // Throws EDealingStoreError when the commit fails; nothing of the transaction remains.
        void Commit();

    private:
        TDealingStore& fStore;
        bool fOuter;
        bool fDone = false;
    };

    // The highest numbers given so far, as the database had them when it was opened: talk and
    // trade numbers, order numbers, and the sequence numbers of the talk and trade lists. Rows are
    // never deleted, so a number is never given twice.
    enum TCounter { ctTalkNo, ctTradeNo, ctOrderNo, ctTalkSeq, ctTradeSeq, ctCounterCount };
    qint64 Counter(TCounter counter) const { return fCounters[counter]; }

    struct TFirmRow {
        QString ID, Name, ShortName;
    };
    struct TUserRow {
        QString ID, FirmID, Name, Email;
    };
    std::vector<TFirmRow> Firms();
    std::vector<TUserRow> Users();
    void SaveFirm(const TFirmRow& firm);
    void SaveUser(const TUserRow& user);

    struct TPasswordRow {
        QString UserKey; // IdKey of the user id
        QString TypedID; // the user id the digest was made with
        QByteArray Digest;
        qint64 Changed = 0; // Unix seconds
    };
    std::vector<TPasswordRow> Passwords();
    void SavePassword(const TPasswordRow& row);

    // Small facts about the database itself ("state-file-migrated" ...); empty when not set.
    QString Meta(const QString& key);
    void SetMeta(const QString& key, const QString& value);

    struct TTalkRow {
        int No = 0;
        QString CallerUser, CallerFirm, CalleeUser, CalleeFirm; // ids; empty for nobody
        QString Subject;
        int Flags = 0;
        qint64 Placed = 0, End = 0;
        char Status = 0;
        bool CallerConfirmed = false, CalleeConfirmed = false;
        int Seq = 0;     // the talk list's change mark
        QByteArray Body; // the stored records, concatenated (read only)
    };
    // Writes the talk's list record; its body records are appended separately.
    void SaveTalk(const TTalkRow& talk);
    void AppendTalkRecord(int talkNo, const QByteArray& record);
    void ForEachTalk(const std::function<void(TTalkRow&)>& take);

    struct TTradeRow {
        int No = 0;
        QString UserID, FirmID;
        QString CpFirmID, CpFirmCode, CpFirmName; // id of a configured firm, or the names given
        QString CpUserID, CpUserName, CpUserEmail;
        qint64 TradeDate = 0, EntryDate = 0;
        char Status = 0;
        QString DealType;
        int TalkNo = 0;
        qint64 OrderNo = 0, MatchQty = 0;
        QString StatusText;
        QString Ticket;
        int Seq = 0; // the trade list's change mark
    };
    void SaveTrade(const TTradeRow& trade);
    void ForEachTrade(const std::function<void(TTradeRow&)>& take);

private:
    class TStatement;

    explicit TDealingStore(QString fileName);
    void OpenFile();
    void CheckIdentity();
    void CreateSchema();
    void LoadCounters();
    TStatement& Prepared(int id, const char* sql);
    [[noreturn]] void Fail(const QString& what) const;
    void Exec(const char* sql);

    QString fFileName;
    sqlite3* fDb = nullptr;
    std::vector<std::unique_ptr<TStatement>> fStatements; // by id, prepared on first use
    std::array<qint64, ctCounterCount> fCounters{};
    int fTransactionDepth = 0;
};
