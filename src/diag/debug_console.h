#pragma once
// The debug console: the "debug" switch of the command line and one-line traces on standard
// output, written whole even when several threads trace at once.

#include <QString>
#include <QStringList>

// True when `args` hold the switch `name` written after "-" or "/", letters compared without case.
bool HasCommandLineSwitch(const QStringList& args, const QString& name);
// The switch on the running program's command line (false before the application object exists).
bool HasCommandLineSwitch(const QString& name);

void DebugWriteLine(const QString& line);
// The text as it stands, line ends included, under the same lock as whole lines.
void DebugWrite(const QString& text);
