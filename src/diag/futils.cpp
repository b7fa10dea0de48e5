/*
 * Opens a file for appending in stages: the folder is made, a read-only file gets its owner's
 * write bit, and a device is opened write-only. A regular file is opened for read and append, so
 * its tail can be searched for the end-of-file mark and cut there. Any failure leaves a reason in
 * fError and the file closed, and Write then refuses to write.
 */
#include "diag/futils.h"

#include <QDir>
#include <QFileInfo>

TAppendFile::TAppendFile(const QString& fileName) : fFile(fileName)
{
    if (!Open()) {
        // Open sets its own message for a folder it cannot make; every other failure takes the
        // file's error text.
        if (fError.isEmpty())
            fError = fFile.errorString();
        fFile.close();
    }
}

TAppendFile::~TAppendFile()
{
    fFile.close();
}

bool TAppendFile::Open()
{
    const QFileInfo info(fFile.fileName());
    if (!QDir().mkpath(info.absolutePath())) {
        fError = QStringLiteral("Cannot create the folder ") + info.absolutePath();
        return false;
    }
    if (info.exists() && !(fFile.permissions() & QFileDevice::WriteOwner))
        fFile.setPermissions(fFile.permissions() | QFileDevice::WriteOwner);
    // A device (a terminal, /dev/null) is written straight through and never cut.
    if (info.exists() && !info.isFile())
        return fFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Append mode puts every write at the end even when another process appends at the same time.
    if (!fFile.open(QIODevice::ReadWrite | QIODevice::Append))
        return false;
    return CutAtEndOfFileMark();
}

bool TAppendFile::CutAtEndOfFileMark()
{
    const qint64 size = fFile.size();
    if (size == 0)
        return true;
    // Only the last 128 bytes are read: a 1000-byte file is searched from offset 872, a 50-byte
    // file from offset 0.
    const qint64 tailStart = qMax<qint64>(0, size - kEndOfFileMarkWindow);
    if (!fFile.seek(tailStart))
        return false;
    const QByteArray tail = fFile.read(size - tailStart);
    if (tail.size() != size - tailStart)
        return false;
    const qsizetype mark = tail.indexOf(kEndOfFileMark);
    // The file is cut at the first mark inside the window, dropping the mark and everything after
    // it. Without a mark, the file stays as it is.
    return mark < 0 || fFile.resize(tailStart + mark);
}

bool TAppendFile::Write(const QByteArray& bytes)
{
    // Each write is flushed at once, so the entry reaches the file before Write returns true.
    return fFile.isOpen() && fFile.write(bytes) == bytes.size() && fFile.flush();
}
