/*
 * Keeps a numbered catalogue of the files under one canonical root folder, stamps each file with
 * the sequence number of its last change, and serves list records and file bytes. Rescan walks the
 * folder and gives each new relative path the next number, stored in both fEntries and fNumbers.
 * It stamps new, returning or changed files with the next fSeqNum. ChangedAfter filters present
 * entries by that stamp and builds records through Record. FileName and Read resolve a number
 * through Find, and Read checks the path on disk again, because the folder may have changed since
 * the scan. Entries are never removed: a vanished file is only marked absent, so its number is
 * never reused.
 */
#include "server/server_files.h"

#include "server/server_bodies.h"

#include "protocol/frame_codec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// Widths of the list record's name and folder fields.
constexpr int kNameWidth = 60;
constexpr int kPathWidth = 30;

} // namespace

TServerFiles::TServerFiles(const QString& folder, TFileListFields fields)
    : fFields(std::move(fields))
{
    // canonicalFilePath is empty for a folder that does not exist, so a missing folder is treated
    // like no folder and Rescan returns nothing.
    if (!folder.isEmpty())
        fRoot = QFileInfo(folder).canonicalFilePath();
}

std::vector<TUnlistedFile> TServerFiles::Rescan()
{
    std::vector<TUnlistedFile> unlisted;
    if (fRoot.isEmpty())
        return unlisted;

    // Sorted, so that a server started on the same folder numbers its files the same way.
    std::vector<QFileInfo> found;
    const QDir root(fRoot);
    QDirIterator it(fRoot, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        found.push_back(it.fileInfo());
    }
    // New files are numbered in this order, so on a first scan "a/x" gets a lower number than "b".
    std::sort(found.begin(), found.end(),
              [&](const QFileInfo& a, const QFileInfo& b) { return a.filePath() < b.filePath(); });

    std::vector<bool> wasPresent;
    for (TEntry& entry : fEntries)
        wasPresent.push_back(std::exchange(entry.Present, false));
    for (const QFileInfo& info : found) {
        const QString relative = root.relativeFilePath(info.filePath());
        // For a file directly in the root, this gives "." and is turned into the empty folder.
        QString path = root.relativeFilePath(info.path());
        if (path == u'.')
            path.clear();

        QString problem;
        // The name is checked against its 60-character field first; the folder is checked only
        // when the name fits, so the first problem found is the one reported.
        if (const QString p = WireTextProblem(info.fileName(), kNameWidth); !p.isEmpty())
            problem = QStringLiteral("the name ") + p;
        else if (const QString q = WireTextProblem(path, kPathWidth); !q.isEmpty())
            problem = QStringLiteral("the folder ") + q;
        if (!problem.isEmpty()) {
            // An unlistable file is skipped on every scan but returned only on the first scan that
            // finds it.
            if (!fReported.contains(relative)) {
                fReported.insert(relative);
                unlisted.push_back({relative, problem});
            }
            continue;
        }

        auto number = fNumbers.constFind(relative);
        if (number == fNumbers.cend()) {
            TEntry entry;
            entry.Path = path;
            entry.Name = info.fileName();
            fEntries.push_back(std::move(entry));
            // Numbers are 1-based: the first file pushed makes the size 1, so fEntries[N - 1]
            // holds file N.
            number = fNumbers.insert(relative, int(fEntries.size()));
        }
        const size_t index = size_t(number.value() - 1);
        TEntry& entry = fEntries[index];
        const QDateTime time = info.lastModified();
        // A file that comes back after it was gone counts as changed too.
        const bool known = index < wasPresent.size() && wasPresent[index];
        if (!known || entry.Time != time || entry.Size != info.size()) {
            entry.Time = time;
            entry.Size = info.size();
            // For example, with fSeqNum at 5 and two files changed, they get ChangedAt 6 and 7,
            // and fSeqNum ends at 7.
            entry.ChangedAt = ++fSeqNum;
        }
        entry.Present = true;
    }
    return unlisted;
}

std::vector<TCMFileTable> TServerFiles::ChangedAfter(int seqNum) const
{
    // A number above fSeqNum, such as 40 kept from an earlier run while this run is at 12, gets
    // the full list.
    const bool everything = seqNum <= 0 || seqNum > fSeqNum;
    std::vector<TCMFileTable> records;
    for (size_t i = 0; i < fEntries.size(); ++i) {
        const TEntry& entry = fEntries[i];
        if (entry.Present && (everything || entry.ChangedAt > seqNum))
            records.push_back(Record(int(i + 1), entry));
    }
    return records;
}

QString TServerFiles::FileName(int no) const
{
    const TEntry* entry = Find(no);
    if (!entry)
        return {};
    return entry->Path.isEmpty() ? entry->Name : entry->Path + u'/' + entry->Name;
}

std::optional<QByteArray> TServerFiles::Read(int no, QString* error) const
{
    const TEntry* entry = Find(no);
    if (!entry) {
        *error = QStringLiteral("Unknown file #%1").arg(no);
        return std::nullopt;
    }
    const QString name = FileName(no);
    const QString described = QStringLiteral("File #%1 (%2)").arg(no).arg(name);
    const QFileInfo info(fRoot + u'/' + name);
    // The folder may have changed since the last scan: a file replaced by a link, or a folder on
    // its way replaced by one, must not lead outside.
    if (info.isSymLink() || !info.isFile()) {
        *error = described + QStringLiteral(" is no longer on the server");
        return std::nullopt;
    }
    // canonicalFilePath resolves every link on the way, so a folder that was swapped for a link
    // pointing elsewhere fails this prefix test.
    if (!info.canonicalFilePath().startsWith(fRoot + u'/')) {
        *error = described + QStringLiteral(" is not inside the files folder");
        return std::nullopt;
    }
    if (info.size() > kMaxUncompressedLen) {
        *error = described + QStringLiteral(" is too large to send: %1 bytes").arg(info.size());
        return std::nullopt;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        *error = described + QStringLiteral(" cannot be read: ") + file.errorString();
        return std::nullopt;
    }
    QByteArray content = file.readAll();
    // readAll can stop partway with an error, so the error state is checked as well as the open.
    if (file.error() != QFileDevice::NoError) {
        *error = described + QStringLiteral(" cannot be read: ") + file.errorString();
        return std::nullopt;
    }
    return content;
}

const TServerFiles::TEntry* TServerFiles::Find(int no) const
{
    // Zero, negative and too-large numbers all resolve to no entry.
    if (no < 1 || size_t(no) > fEntries.size())
        return nullptr;
    return &fEntries[size_t(no - 1)];
}

TCMFileTable TServerFiles::Record(int no, const TEntry& entry) const
{
    TCMFileTable record;
    record.No = no;
    record.MsgTime = entry.Time;
    record.MarketID = fFields.MarketID;
    record.FirmShortName = fFields.FirmShortName;
    record.UserName = fFields.UserName;
    record.Subject = entry.Name;
    record.Path = entry.Path;
    return record;
}
