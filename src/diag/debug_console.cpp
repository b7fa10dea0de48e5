/*
 * Finds command-line switches and writes trace text to standard output under one process-wide
 * lock, flushing after each write so that texts from different threads do not interleave.
 */
#include "diag/debug_console.h"

#include <QCoreApplication>

#include <cstdio>
#include <mutex>

bool HasCommandLineSwitch(const QStringList& args, const QString& name)
{
    for (const QString& arg : args) {
        // A switch matches only as exactly one leading '-' or '/' plus the name: for "debug",
        // "-DEBUG" and "/debug" match, but "--debug" and "-debugger" do not.
        if (arg.size() == name.size() + 1 && (arg.front() == u'-' || arg.front() == u'/')
            && QStringView(arg).mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool HasCommandLineSwitch(const QString& name)
{
    if (!QCoreApplication::instance())
        return false;
    // mid(1) drops the program path, so it never counts as a switch.
    return HasCommandLineSwitch(QCoreApplication::arguments().mid(1), name);
}

void DebugWrite(const QString& text)
{
    static std::mutex guard;
    // The text is encoded before the lock, so the lock covers only the write and the flush.
    const QByteArray bytes = text.toUtf8();
    std::lock_guard lock(guard);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void DebugWriteLine(const QString& line)
{
    DebugWrite(line + u'\n');
}
