/*
 * Keeps the server's rows in one SQLite file through a single connection held by TDealingStore.
 * Open builds the store and calls OpenFile, which opens the file and checks with CheckIdentity
 * that it is either empty or this server's database in a format it reads. OpenFile then switches
 * the file to an exclusive write-ahead log and loads the highest stored numbers. Reads and writes
 * go through TStatement objects that Prepared creates on first use and keeps by id for the store's
 * lifetime. TTransaction groups writes, with only the outermost scope sending BEGIN and COMMIT,
 * and every failure becomes an EDealingStoreError carrying the file name and SQLite's message.
 */
#include "server/dealing_store.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sqlite3.h>

namespace {

// "KDSV" in the database header: tells this server's databases from any other SQLite file.
constexpr int kApplicationID = 0x4B445356;
// Written as user_version when the schema is made; CheckIdentity accepts any user_version up to
// this and refuses a higher one.
constexpr int kSchemaVersion = 1;

// Created in one go on an empty file. Tables keyed by text are WITHOUT ROWID, talks and trades key
// on their own number as INTEGER PRIMARY KEY, and talk_records takes its id from SQLite, so a new
// record gets an id above those stored. Status letters are kept as one-character text.
constexpr const char* kSchema = R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE firms (id TEXT PRIMARY KEY, name TEXT NOT NULL, short_name TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE users (id TEXT PRIMARY KEY, firm_id TEXT NOT NULL, name TEXT NOT NULL, email TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE passwords (user_key TEXT PRIMARY KEY, typed_id TEXT NOT NULL, digest BLOB NOT NULL,
                        changed INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE talks (no INTEGER PRIMARY KEY, caller_user TEXT NOT NULL, caller_firm TEXT NOT NULL,
                    callee_user TEXT NOT NULL, callee_firm TEXT NOT NULL, subject TEXT NOT NULL,
                    flags INTEGER NOT NULL, placed INTEGER NOT NULL, ended INTEGER NOT NULL,
                    status TEXT NOT NULL, caller_confirmed INTEGER NOT NULL, callee_confirmed INTEGER NOT NULL,
                    seq INTEGER NOT NULL);
CREATE TABLE talk_records (id INTEGER PRIMARY KEY, talk_no INTEGER NOT NULL, record BLOB NOT NULL);
CREATE TABLE trades (no INTEGER PRIMARY KEY, user_id TEXT NOT NULL, firm_id TEXT NOT NULL,
                     cp_firm_id TEXT NOT NULL, cp_firm_code TEXT NOT NULL, cp_firm_name TEXT NOT NULL,
                     cp_user_id TEXT NOT NULL, cp_user_name TEXT NOT NULL, cp_user_email TEXT NOT NULL,
                     trade_date INTEGER NOT NULL, entry_date INTEGER NOT NULL, status TEXT NOT NULL,
                     deal_type TEXT NOT NULL, talk_no INTEGER NOT NULL, order_no INTEGER NOT NULL,
                     match_qty INTEGER NOT NULL, status_text TEXT NOT NULL, ticket TEXT NOT NULL,
                     seq INTEGER NOT NULL);
)sql";

// Ids of the prepared statements.
enum {
    // Index into fStatements, with stCount as their number, so each id has one slot. Each id must
    // always be used with the same SQL, since only the text of the first call is prepared.
    stFirms, stUsers, stSaveFirm, stSaveUser, stPasswords, stSavePassword, stMeta, stSetMeta,
    stSaveTalk, stAppendRecord, stTalks, stRecords, stSaveTrade, stTrades, stBegin, stCommit,
    stCount
};

// Turns one status letter into a string for the status columns; '\0' becomes an empty string,
// which Char turns back into '\0'. Example: 'A' is stored as "A".
QString Letter(char c)
{
    return c ? QString(QChar::fromLatin1(c)) : QString();
}

} // namespace

// A prepared statement: bind by position from 1, step, read columns from 0, and reset for reuse.
class TDealingStore::TStatement {
public:
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times; a failed
    // prepare throws through Fail with the store's file name.
    TStatement(const TDealingStore& store, const char* sql) : fStore(store)
    {
        if (sqlite3_prepare_v3(store.fDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &fStmt, nullptr) != SQLITE_OK)
            store.Fail(QStringLiteral("cannot be read"));
    }
    // Finalizing each statement is what lets the store's destructor close the connection.
    ~TStatement() { sqlite3_finalize(fStmt); }

    TStatement& Bind(int i, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so the local UTF-8 buffer may
        // go away when Bind returns.
        sqlite3_bind_text(fStmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& Bind(int i, const QByteArray& blob)
    {
        // Copied at bind time like text, so the caller's array need not outlive the call.
        sqlite3_bind_blob(fStmt, i, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& Bind(int i, qint64 value)
    {
        sqlite3_bind_int64(fStmt, i, value);
        return *this;
    }
    TStatement& Bind(int i, int value) { return Bind(i, qint64(value)); }
    // Booleans are stored as 0 and 1 and read back as Int(col) != 0.
    TStatement& Bind(int i, bool value) { return Bind(i, qint64(value ? 1 : 0)); }

    // True while a row is there; throws on an error (`doing` says what failed).
    bool Step(const char* doing)
    {
        // On SQLITE_ROW the statement stays on its row; a caller that stops before the end must
        // call Reset before the statement is bound or run again.
        const int rc = sqlite3_step(fStmt);
        if (rc == SQLITE_ROW)
            return true;
        // Done or failed, the statement is reset here, so a loop that reads to the end leaves it
        // ready for reuse; the bindings are kept.
        sqlite3_reset(fStmt);
        if (rc != SQLITE_DONE)
            fStore.Fail(QString::fromLatin1(doing));
        return false;
    }
    // Runs a statement that returns no rows.
    void Run(const char* doing = "cannot be written")
    {
        // The result of Step is not needed: a statement without rows only reports done or throws.
        Step(doing);
        // Cleared so that no value bound for this call carries into the next use of the cached
        // statement.
        sqlite3_clear_bindings(fStmt);
    }
    void Reset()
    {
        sqlite3_reset(fStmt);
        sqlite3_clear_bindings(fStmt);
    }

    QString Text(int col) const
    {
        // sqlite3_column_text comes before sqlite3_column_bytes, so the byte count is that of the
        // UTF-8 text; NULL gives a null QString.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(fStmt, col));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(fStmt, col)) : QString();
    }
    QByteArray Blob(int col) const
    {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(fStmt, col));
        return p ? QByteArray(p, sqlite3_column_bytes(fStmt, col)) : QByteArray();
    }
    // Appends in place, sparing a temporary QByteArray per record; a NULL column adds nothing.
    void AppendBlob(int col, QByteArray& to) const
    {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(fStmt, col));
        if (p)
            to.append(p, sqlite3_column_bytes(fStmt, col));
    }
    qint64 Int(int col) const { return sqlite3_column_int64(fStmt, col); }
    // First byte of a text column, or '\0' for NULL or empty text; the counterpart of Letter.
    char Char(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(fStmt, col));
        return p && *p ? *p : '\0';
    }

private:
    // Used only to report failures with the store's file name and SQLite's message.
    const TDealingStore& fStore;
    sqlite3_stmt* fStmt = nullptr;
};

// The constructor is private, so Open is the only way to get a store, and it returns one only
// after OpenFile has succeeded. If OpenFile throws, the unique_ptr destroys the half-opened store,
// which closes its connection.
std::unique_ptr<TDealingStore> TDealingStore::Open(const QString& fileName)
{
    std::unique_ptr<TDealingStore> store(new TDealingStore(fileName));
    store->OpenFile();
    return store;
}

// fStatements starts with one empty slot per statement id.
TDealingStore::TDealingStore(QString fileName)
    : fFileName(std::move(fileName)), fStatements(stCount)
{
}

TDealingStore::~TDealingStore()
{
    // Statements are finalized before the connection is closed, because sqlite3_close refuses a
    // connection that still has unfinalized statements.
    fStatements.clear();
    if (fDb)
        sqlite3_close(fDb);
}

void TDealingStore::Fail(const QString& what) const
{
    const QString reason = fDb ? QString::fromUtf8(sqlite3_errmsg(fDb)) : QStringLiteral("out of memory");
    throw EDealingStoreError(QStringLiteral("the database %1 %2: %3").arg(fFileName, what, reason));
}

void TDealingStore::Exec(const char* sql)
{
    if (sqlite3_exec(fDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("cannot be written"));
}

// Lazily prepares and caches statement `id`; sql is read only on the first call for that id. The
// returned reference stays valid for the store's lifetime because the statement lives on the heap
// behind its unique_ptr.
TDealingStore::TStatement& TDealingStore::Prepared(int id, const char* sql)
{
    auto& statement = fStatements[size_t(id)];
    if (!statement)
        statement = std::make_unique<TStatement>(*this, sql);
    return *statement;
}

void TDealingStore::OpenFile()
{
    const QFileInfo info(fFileName);
    // A folder or other non-file under the name is refused before SQLite touches it; a missing
    // file is accepted and created.
    if (info.exists() && !info.isFile())
        throw EDealingStoreError(QStringLiteral("the database %1 is not a file").arg(fFileName));
    const QByteArray path = QFile::encodeName(fFileName);
    // SQLITE_OPEN_NOMUTEX drops SQLite's per-connection mutex, so the store must be used from one
    // thread at a time.
    if (sqlite3_open_v2(path.constData(), &fDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        Fail(QStringLiteral("cannot be opened"));
    // Return codes then carry SQLite's extended codes. Step still compares against SQLITE_ROW and
    // SQLITE_DONE, which have no extended forms.
    sqlite3_extended_result_codes(fDb, 1);
    // Another server holding the file is told at once, not after a long wait.
    sqlite3_busy_timeout(fDb, 1000);
    CheckIdentity();
    // Writes go to the write-ahead log and reach the disk at checkpoints: a killed process
    // loses nothing committed, a power cut at most the last moments. The file is this process's
    // alone (a second server on it is refused), which spares every commit the shared locks.
    // The log is folded into the database now and then; it need not stay larger than 4 MB after.
    Exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=4194304;");
    // Read last, once the schema is known to exist.
    LoadCounters();
}

void TDealingStore::CheckIdentity()
{
    // Read before anything is written: a file that is not ours must stay as it is.
    const auto single = [&](const char* sql) {
        // Each query gets its own statement, finalized when the lambda returns, since these run
        // only once at opening.
        TStatement statement(*this, sql);
        const qint64 value = statement.Step("cannot be read") ? statement.Int(0) : 0;
        statement.Reset();
        return value;
    };
    qint64 tables = 0;
    try {
        // A file that is not SQLite at all fails at this first read; the message is rebuilt to say
        // the file was left as it is.
        tables = single("SELECT count(*) FROM sqlite_master");
    } catch (const EDealingStoreError&) {
        throw EDealingStoreError(QStringLiteral("the database %1 cannot be read: %2; it was left as it is")
                                     .arg(fFileName, QString::fromUtf8(sqlite3_errmsg(fDb))));
    }
    const qint64 applicationID = single("PRAGMA application_id");
    const qint64 version = single("PRAGMA user_version");
    // A new or empty file has no tables and application_id 0, and gets the schema. Example: a
    // 0-byte file gives tables 0 and id 0, so CreateSchema runs.
    if (applicationID == 0 && tables == 0) {
        CreateSchema();
        return;
    }
    // Any other id is refused, including an SQLite file that has tables but no id.
    if (applicationID != kApplicationID)
        throw EDealingStoreError(
            QStringLiteral("%1 is not a database of the dealing server (an SQLite file of another program); it was left as it is")
                .arg(fFileName));
    // Versions up to kSchemaVersion pass; only a higher one is refused.
    if (version > kSchemaVersion)
        throw EDealingStoreError(QStringLiteral("the database %1 was written by a newer version (format %2, this one reads %3); "
                                                "it was left as it is")
                                     .arg(fFileName).arg(version).arg(kSchemaVersion));
    // quick_check(1) stops at the first problem and yields "ok" for a sound file; otherwise its
    // first finding goes into the message. No row at all leaves verdict empty, which is refused
    // too.
    TStatement check(*this, "PRAGMA quick_check(1)");
    const QString verdict = check.Step("cannot be read") ? check.Text(0) : QString();
    check.Reset();
    if (verdict != QLatin1String("ok"))
        throw EDealingStoreError(QStringLiteral("the database %1 is damaged (%2); it was left as it is").arg(fFileName, verdict));
}

void TDealingStore::CreateSchema()
{
    Exec("BEGIN IMMEDIATE");
    try {
        Exec(kSchema);
        // The temporary QByteArray lives until the end of the full expression, so the pointer
        // stays valid for the whole Exec call.
        Exec(QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2;")
                 .arg(kApplicationID).arg(kSchemaVersion).toUtf8().constData());
        Exec("COMMIT");
    } catch (...) {
        // A failure of the rollback itself is ignored, so the error already caught is the one
        // passed on.
        sqlite3_exec(fDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void TDealingStore::LoadCounters()
{
    // Every number is stored with the row it numbers and rows are never deleted, so the highest
    // one stored is the counter: a restart goes on from there without a write of its own.
    const auto highest = [&](TCounter counter, const char* sql) {
        TStatement max(*this, sql);
        fCounters[counter] = max.Step("cannot be read") ? max.Int(0) : 0;
        max.Reset();
    };
    // coalesce turns the max of an empty table into 0. Example: trades numbered 1 to 3 give
    // ctTradeNo 3.
    highest(ctTalkNo, "SELECT coalesce(max(no), 0) FROM talks");
    highest(ctTalkSeq, "SELECT coalesce(max(seq), 0) FROM talks");
    highest(ctTradeNo, "SELECT coalesce(max(no), 0) FROM trades");
    highest(ctTradeSeq, "SELECT coalesce(max(seq), 0) FROM trades");
    // Order numbers have no table of their own, so the order counter is the highest order_no
    // stored in trades.
    highest(ctOrderNo, "SELECT coalesce(max(order_no), 0) FROM trades");
}

void TDealingStore::BackupTo(const QString& fileName)
{
    // Checked here because sqlite3_open_v2 with CREATE would open an existing database, and the
    // backup would overwrite it.
    if (QFileInfo::exists(fileName))
        throw EDealingStoreError(QStringLiteral("%1 exists; a backup never overwrites a file").arg(fileName));
    sqlite3* copy = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    // A separate connection for the copy; the source is read through fDb, the connection that
    // holds the exclusive lock.
    int rc = sqlite3_open_v2(path.constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", fDb, "main");
        if (backup) {
            // -1 copies every page in one step, so the copy reflects one consistent state.
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        // A failed sqlite3_backup_init and sqlite3_backup_finish both leave their error on the
        // destination connection, so this one read covers init and copy.
        rc = sqlite3_errcode(copy);
    }
    // Read before sqlite3_close, which frees the connection together with its message.
    const QString reason = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QStringLiteral("out of memory");
    sqlite3_close(copy);
    if (rc != SQLITE_OK) {
        // A failed copy is deleted so no half-written file stays under the backup's name; the
        // existence check above keeps this from removing a file that was already there.
        QFile::remove(fileName);
        throw EDealingStoreError(QStringLiteral("the backup %1 cannot be written: %2").arg(fileName, reason));
    }
}

// fTransactionDepth counts open scopes, and only the scope that finds it at 0 sends BEGIN
// IMMEDIATE. If BEGIN throws, the depth is never raised and no destructor runs.
TDealingStore::TTransaction::TTransaction(TDealingStore& store) : fStore(store), fOuter(store.fTransactionDepth == 0)
{
    if (fOuter)
        fStore.Prepared(stBegin, "BEGIN IMMEDIATE").Run("cannot be written");
    ++fStore.fTransactionDepth;
}

TDealingStore::TTransaction::~TTransaction()
{
    // The depth drops for every scope, committed or not, so the next scope after the outer one
    // ends begins a new transaction.
    --fStore.fTransactionDepth;
    // A failed write may have ended the transaction already.
    if (fOuter && !fDone && !sqlite3_get_autocommit(fStore.fDb))
        sqlite3_exec(fStore.fDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TDealingStore::TTransaction::Commit()
{
    // An inner scope's Commit does nothing; its writes are committed or rolled back with the outer
    // scope's.
    if (!fOuter)
        return;
    // If COMMIT throws, fDone stays false, and the destructor rolls back whatever is still open.
    fStore.Prepared(stCommit, "COMMIT").Run("cannot be written");
    fDone = true;
}

std::vector<TDealingStore::TFirmRow> TDealingStore::Firms()
{
    std::vector<TFirmRow> rows;
    // Reading to the end lets Step reset the statement for the next call; an empty table gives an
    // empty vector.
    TStatement& s = Prepared(stFirms, "SELECT id, name, short_name FROM firms");
    while (s.Step("cannot be read"))
        rows.push_back({s.Text(0), s.Text(1), s.Text(2)});
    return rows;
}

std::vector<TDealingStore::TUserRow> TDealingStore::Users()
{
    std::vector<TUserRow> rows;
    TStatement& s = Prepared(stUsers, "SELECT id, firm_id, name, email FROM users");
    while (s.Step("cannot be read"))
        rows.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3)});
    return rows;
}

void TDealingStore::SaveFirm(const TFirmRow& firm)
{
    // INSERT OR REPLACE: saving an existing id replaces the whole row, so the same call both adds
    // and updates.
    Prepared(stSaveFirm, "INSERT OR REPLACE INTO firms(id, name, short_name) VALUES(?, ?, ?)")
        .Bind(1, firm.ID).Bind(2, firm.Name).Bind(3, firm.ShortName).Run();
}

void TDealingStore::SaveUser(const TUserRow& user)
{
    Prepared(stSaveUser, "INSERT OR REPLACE INTO users(id, firm_id, name, email) VALUES(?, ?, ?, ?)")
        .Bind(1, user.ID).Bind(2, user.FirmID).Bind(3, user.Name).Bind(4, user.Email).Run();
}

std::vector<TDealingStore::TPasswordRow> TDealingStore::Passwords()
{
    std::vector<TPasswordRow> rows;
    TStatement& s = Prepared(stPasswords, "SELECT user_key, typed_id, digest, changed FROM passwords");
    while (s.Step("cannot be read"))
        rows.push_back({s.Text(0), s.Text(1), s.Blob(2), s.Int(3)});
    return rows;
}

void TDealingStore::SavePassword(const TPasswordRow& row)
{
    Prepared(stSavePassword, "INSERT OR REPLACE INTO passwords(user_key, typed_id, digest, changed) VALUES(?, ?, ?, ?)")
        .Bind(1, row.UserKey).Bind(2, row.TypedID).Bind(3, row.Digest).Bind(4, row.Changed).Run();
}

QString TDealingStore::Meta(const QString& key)
{
    TStatement& s = Prepared(stMeta, "SELECT value FROM meta WHERE key = ?");
    s.Bind(1, key);
    QString value;
    if (s.Step("cannot be read"))
        value = s.Text(0);
    // Needed when a row was found, because Step left the statement on it. A missing key leaves
    // value null, which reads as empty.
    s.Reset();
    return value;
}

void TDealingStore::SetMeta(const QString& key, const QString& value)
{
    Prepared(stSetMeta, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)").Bind(1, key).Bind(2, value).Run();
}

void TDealingStore::SaveTalk(const TTalkRow& talk)
{
    // Status goes through Letter and the booleans become 0 and 1. Body is not written here; its
    // records go to talk_records through AppendTalkRecord.
    Prepared(stSaveTalk, "INSERT OR REPLACE INTO talks(no, caller_user, caller_firm, callee_user, callee_firm, subject, "
                         "flags, placed, ended, status, caller_confirmed, callee_confirmed, seq) "
                         "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, talk.No)
        .Bind(2, talk.CallerUser)
        .Bind(3, talk.CallerFirm)
        .Bind(4, talk.CalleeUser)
        .Bind(5, talk.CalleeFirm)
        .Bind(6, talk.Subject)
        .Bind(7, talk.Flags)
        .Bind(8, talk.Placed)
        .Bind(9, talk.End)
        .Bind(10, Letter(talk.Status))
        .Bind(11, talk.CallerConfirmed)
        .Bind(12, talk.CalleeConfirmed)
        .Bind(13, talk.Seq)
        .Run();
}

void TDealingStore::AppendTalkRecord(int talkNo, const QByteArray& record)
{
    // Only appends; the id SQLite gives the record fixes its place in ForEachTalk's replay.
    Prepared(stAppendRecord, "INSERT INTO talk_records(talk_no, record) VALUES(?, ?)").Bind(1, talkNo).Bind(2, record).Run();
}

void TDealingStore::ForEachTalk(const std::function<void(TTalkRow&)>& take)
{
    // Talks are gathered first because each body is built from talk_records before any talk is
    // handed out.
    std::vector<TTalkRow> talks;
    TStatement& s = Prepared(stTalks, "SELECT no, caller_user, caller_firm, callee_user, callee_firm, subject, flags, "
                                      "placed, ended, status, caller_confirmed, callee_confirmed, seq FROM talks ORDER BY no");
    while (s.Step("cannot be read")) {
        TTalkRow& row = talks.emplace_back();
        row.No = int(s.Int(0));
        row.CallerUser = s.Text(1);
        row.CallerFirm = s.Text(2);
        row.CalleeUser = s.Text(3);
        row.CalleeFirm = s.Text(4);
        row.Subject = s.Text(5);
        row.Flags = int(s.Int(6));
        row.Placed = s.Int(7);
        row.End = s.Int(8);
        // '\0' when the status text is empty.
        row.Status = s.Char(9);
        row.CallerConfirmed = s.Int(10) != 0;
        row.CalleeConfirmed = s.Int(11) != 0;
        row.Seq = int(s.Int(12));
    }
    // Records in the order they were stored (the table's own order, nothing to sort), each
    // appended to the body of its talk.
    TStatement& r = Prepared(stRecords, "SELECT talk_no, record FROM talk_records ORDER BY id");
    while (r.Step("cannot be read")) {
        const int no = int(r.Int(0));
        // Binary search works because talks came ORDER BY no. Example: with talks 1, 2 and 5, a
        // record for talk 5 lands on 5 and is appended; one for talk 3 also lands on 5, does not
        // match, and is dropped.
        const auto talk = std::lower_bound(talks.begin(), talks.end(), no, [](const TTalkRow& t, int n) { return t.No < n; });
        if (talk != talks.end() && talk->No == no)
            r.AppendBlob(1, talk->Body);
    }
    // take runs only after both statements have read to the end, and it may change the row it is
    // given.
    for (TTalkRow& row : talks)
        take(row);
}

void TDealingStore::SaveTrade(const TTradeRow& t)
{
    // Same replace-on-key rule as SaveTalk, with Status going through Letter.
    Prepared(stSaveTrade, "INSERT OR REPLACE INTO trades(no, user_id, firm_id, cp_firm_id, cp_firm_code, cp_firm_name, "
                          "cp_user_id, cp_user_name, cp_user_email, trade_date, entry_date, status, deal_type, talk_no, "
                          "order_no, match_qty, status_text, ticket, seq) "
                          "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, t.No)
        .Bind(2, t.UserID)
        .Bind(3, t.FirmID)
        .Bind(4, t.CpFirmID)
        .Bind(5, t.CpFirmCode)
        .Bind(6, t.CpFirmName)
        .Bind(7, t.CpUserID)
        .Bind(8, t.CpUserName)
        .Bind(9, t.CpUserEmail)
        .Bind(10, t.TradeDate)
        .Bind(11, t.EntryDate)
        .Bind(12, Letter(t.Status))
        .Bind(13, t.DealType)
        .Bind(14, t.TalkNo)
        .Bind(15, t.OrderNo)
        .Bind(16, t.MatchQty)
        .Bind(17, t.StatusText)
        .Bind(18, t.Ticket)
        .Bind(19, t.Seq)
        .Run();
}

void TDealingStore::ForEachTrade(const std::function<void(TTradeRow&)>& take)
{
    TStatement& s = Prepared(stTrades, "SELECT no, user_id, firm_id, cp_firm_id, cp_firm_code, cp_firm_name, cp_user_id, "
                                       "cp_user_name, cp_user_email, trade_date, entry_date, status, deal_type, talk_no, "
                                       "order_no, match_qty, status_text, ticket, seq FROM trades ORDER BY no");
    // Unlike ForEachTalk, each row goes to take as soon as it is read, while the statement is
    // still on it.
    while (s.Step("cannot be read")) {
        TTradeRow row;
        row.No = int(s.Int(0));
        row.UserID = s.Text(1);
        row.FirmID = s.Text(2);
        row.CpFirmID = s.Text(3);
        row.CpFirmCode = s.Text(4);
        row.CpFirmName = s.Text(5);
        row.CpUserID = s.Text(6);
        row.CpUserName = s.Text(7);
        row.CpUserEmail = s.Text(8);
        row.TradeDate = s.Int(9);
        row.EntryDate = s.Int(10);
        row.Status = s.Char(11);
        row.DealType = s.Text(12);
        row.TalkNo = int(s.Int(13));
        row.OrderNo = s.Int(14);
        row.MatchQty = s.Int(15);
        row.StatusText = s.Text(16);
        row.Ticket = s.Text(17);
        row.Seq = int(s.Int(18));
        take(row);
    }
}
