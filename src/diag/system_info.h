#pragma once
// Descriptions of the machine for the error log: the operating system and the processor.

#include <QByteArray>
#include <QSet>
#include <QString>

struct TProcessorInfo {
    QString Vendor;
    QString Name;
    int MHz = 0;
    QSet<QString> Flags; // the kernel's feature flags, e.g. "sse2", "avx2", "lm"
};

// The first processor described in the text of /proc/cpuinfo.
TProcessorInfo ParseCpuInfo(const QByteArray& text);
TProcessorInfo ReadProcessorInfo();

// The two feature labels: the widest vector extension ("AVX-512", "AVX2", "AVX", "SSE4.2", "SSE2")
// and " 64-bit" for a processor with long mode; either may be empty.
QString VectorLabel(const TProcessorInfo& cpu);
QString WidthLabel(const TProcessorInfo& cpu);

// "Система   : <name> <architecture>, Версия: <kernel major>.<minor>, Сборка: <patch, hex>, "<kernel version>""
QString SystemDescription();
// "Процессор: <vendor>, <name>, <n> MHz <labels>"
QString ProcessorDescription(const TProcessorInfo& cpu);

// The name a printout gives its printing user: the account's full name (the first field of its
// description), else the login name, else "N/A".
QString PrintingUserName(const QString& fullName, const QString& loginName);
// The same for the user this process runs as.
QString WindowsUserName();
