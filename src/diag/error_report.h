#pragma once
// The report lines of an error-log entry: the stack of the error, the machine, the loaded modules.

#include <QDateTime>
#include <QStringList>

#include <exception>

enum TErrorReportFlag {
    erStack = 1,
    erSystem = 2,
    erModules = 4,
    erOwnFolderOnly = 8, // with erModules: only the modules in the program's own folder
    erAll = 15,
};

// Lines of the stack group, separator and header included, that the report keeps at most.
constexpr int kStackGroupLines = 31;

// A separator line first, then one group for each flag, each closed by a separator. `now` dates
// the stack header. The stack is the one the error carries (see EKoviError), or, for any other
// exception, the stack of the caller.
QStringList BuildErrorReport(const std::exception& e, int flags, const QDateTime& now);
