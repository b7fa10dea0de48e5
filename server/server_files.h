#pragma once
// The server files: every file under one folder, walked recursively. Each file gets a number once
// and keeps it while the server runs; a sequence number moves on whenever a file appears or
// changes, so a dealer asks only for what changed since the number it holds. Nothing outside the
// folder is served: symbolic links are neither listed nor followed, and hidden entries are left out.

#include "protocol/data_bodies.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

// What every list record says besides the file's own name, folder and time.
struct TFileListFields {
    QString MarketID;
    QString FirmShortName;
    QString UserName;
};

// A file left out of the list, and why.
struct TUnlistedFile {
    QString Name;   // relative to the folder
    QString Reason;
};

class TServerFiles {
public:
    // An empty folder means no server files at all.
    TServerFiles(const QString& folder, TFileListFields fields);

    // Looks at the folder again: a new file gets the next number, and a new or changed file (other
    // time or size) the next sequence number. Returns the files that cannot be listed (their name
    // or folder does not fit the list record), each only the first time.
    std::vector<TUnlistedFile> Rescan();

    int SeqNum() const { return fSeqNum; }

    // The files that appeared or changed after `seqNum`, by number. 0, and a number never given
    // (a dealer still holding the number of an earlier run), give every file.
    std::vector<TCMFileTable> ChangedAfter(int seqNum) const;

    // "Files/FOND/SECS"; empty for an unknown number.
    QString FileName(int no) const;

    // The file's bytes as they are; empty with a reason for the dealer when the number is unknown,
    // the file is gone or has become a link, or it cannot be read.
    std::optional<QByteArray> Read(int no, QString* error) const;

private:
    struct TEntry {
        QString Path; // the file's folder relative to the root, "/"-separated, "" at the top
        QString Name;
        QDateTime Time;
        qint64 Size = 0;
        int ChangedAt = 0;
        bool Present = false;
    };

    const TEntry* Find(int no) const;
    TCMFileTable Record(int no, const TEntry& entry) const;

    QString fRoot; // canonical; empty when there is no folder
    TFileListFields fFields;
    std::vector<TEntry> fEntries;          // file number N is fEntries[N - 1]
    QHash<QString, int> fNumbers;          // relative file name -> number
    QSet<QString> fReported;               // relative file names already reported as unlistable
    int fSeqNum = 0;
};
