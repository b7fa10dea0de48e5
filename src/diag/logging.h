#pragma once
// The error log: one entry per unexpected exception, in monthly files "ERRyyyymm.txt" under the
// user's local data folder, with the stack of the error, the machine and the program's modules.
// Logging never throws: a log that cannot be written is skipped.

#include <QDateTime>
#include <QString>

#include <exception>

// The folder of the error log: GetDataFolder(0) + "Errors".
QString ErrorLogFolder();
// "ERRyyyymm.txt" for the month of `when`.
QString ErrorLogFileName(const QDateTime& when);

// The entry as written: an empty line, the date and time, "Class: message", then with `details`
// the report lines of `flags` (see BuildErrorReport); every line ends with CR LF.
QByteArray ErrorLogEntry(const std::exception& e, bool details, int flags, const QDateTime& now);

// Appends the entry to the month's file in `folder`, which must exist.
void WriteErrorLog(const QString& folder, const std::exception& e, bool details, int flags,
                   const QDateTime& now) noexcept;
void WriteErrorLog(const QString& folder, const std::exception& e, bool details, int flags) noexcept;

// Shows "Class: message" on standard output and writes a full entry to the error log. Called from
// the main thread and from worker threads alike.
void LogException(const std::exception& e, bool details = true) noexcept;
// For a program whose standard output carries lines of its own (the headless dealer): the
// headline of LogException goes to standard error instead, and the output keeps its form.
void SetExceptionHeadlineToStandardError(bool on) noexcept;
