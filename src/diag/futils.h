#pragma once
// The appending text-file driver: a file opened to add text at its end, the way the error log
// and other hand-edited text files are written. A file that once ended with an end-of-file mark
// (byte 26, left by old editors and tools) is cut at that mark first, so new text is not hidden
// behind it.

#include <QByteArray>
#include <QFile>
#include <QString>

class TAppendFile {
public:
    // Opens `fileName` for appending: creates its folder if needed, makes an existing read-only
    // file writable by its owner, removes a trailing end-of-file mark. A failure leaves the file
    // closed with the reason in ErrorString().
    explicit TAppendFile(const QString& fileName);
    ~TAppendFile(); // closes

    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;

    bool IsOpen() const { return fFile.isOpen(); }
    QString ErrorString() const { return fError; }

    // Adds the bytes at the end; false when the file is not open or the write failed.
    bool Write(const QByteArray& bytes);

private:
    bool Open();
    bool CutAtEndOfFileMark();

    QFile fFile;
    QString fError;
};

// Only the last bytes of a file are searched for the mark, as much as one buffer of the driver.
constexpr qint64 kEndOfFileMarkWindow = 128;
constexpr char kEndOfFileMark = 26;
