/*
 * Turns an exception into a headline and a log entry. LogException prints "Class: message" through
 * the debug console or to standard error, makes the error-log folder, and appends a full entry to
 * that month's file. Entries are built as text with CR LF line ends and written as UTF-8 through
 * the appending file driver. Each entry point swallows every exception, so logging can be called
 * from handlers that must not throw.
 */
#include "diag/logging.h"

#include "diag/data_folders.h"
#include "diag/debug_console.h"
#include "diag/error.h"
#include "diag/error_report.h"
#include "diag/futils.h"

#include <QDir>

#include <atomic>
#include <cstdio>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Headline(const std::exception& e)
{
    return ExceptionClassName(e) + QStringLiteral(": ") + ExceptionMessage(e);
}

} // namespace

QString ErrorLogFolder()
{
    return GetDataFolder(dfLocal) + QStringLiteral("Errors");
}

QString ErrorLogFileName(const QDateTime& when)
{
    // The four-digit year and two-digit month send every entry of one month to the same file.
    return QStringLiteral("ERR") + when.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".txt");
}

QByteArray ErrorLogEntry(const std::exception& e, bool details, int flags, const QDateTime& now)
{
    // The entry starts with CR LF, which leaves an empty line between entries in the file.
    QString text = kCrLf + now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + kCrLf + Headline(e) + kCrLf;
    if (details)
        for (const QString& line : BuildErrorReport(e, flags, now))
            text += line + kCrLf;
    return text.toUtf8();
}

void WriteErrorLog(const QString& folder, const std::exception& e, bool details, int flags,
                   const QDateTime& now) noexcept
{
    try {
        // The file is opened first: no report is built for a log that cannot be written.
        TAppendFile file(QDir(folder).filePath(ErrorLogFileName(now)));
        // A file that could not be opened is skipped silently, and its ErrorString is not read.
        if (file.IsOpen())
            file.Write(ErrorLogEntry(e, details, flags, now));
    } catch (...) {
        // The log is the last resort; there is nowhere left to report its own failure.
    }
}

void WriteErrorLog(const QString& folder, const std::exception& e, bool details, int flags) noexcept
{
    try {
        // The clock is read once, so the file name and the entry's date come from the same moment.
        WriteErrorLog(folder, e, details, flags, QDateTime::currentDateTime());
    } catch (...) {
    }
}

namespace {
// Atomic because worker threads log while another thread may set the switch.
std::atomic<bool> gHeadlineToStandardError = false;
} // namespace

void SetExceptionHeadlineToStandardError(bool on) noexcept { gHeadlineToStandardError = on; }

void LogException(const std::exception& e, bool details) noexcept
{
    try {
        const QString headline = kCrLf + Headline(e) + kCrLf;
        if (gHeadlineToStandardError) {
            const QByteArray bytes = headline.toUtf8();
            // Standard error is written without the debug console's lock and without a flush.
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        } else {
            DebugWrite(headline);
        }
        const QString folder = ErrorLogFolder();
        // WriteErrorLog requires an existing folder, so the folder is made first.
        QDir().mkpath(folder);
        // erAll is 15 and so includes erOwnFolderOnly: the log lists only the modules in the
        // program's own folder.
        WriteErrorLog(folder, e, details, erAll);
    } catch (...) {
    }
}
