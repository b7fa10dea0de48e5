/*
 * Builds the machine lines of the error log from kernel sources. ParseCpuInfo reads the first
 * processor block of /proc/cpuinfo, and ReadProcessorInfo fills a missing clock from sysfs. The
 * label and description functions turn that record and uname() into text. The user-name pair reads
 * the password database for the effective user and falls back to the USER variable. Nothing here
 * keeps state between calls except the compiled regular expression.
 */
#include "diag/system_info.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSysInfo>

#include <cmath>
#include <utility>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Some machines (virtual ones, ARM boards) leave the clock out of /proc/cpuinfo.
int MaxFrequencyMHz()
{
    // The file holds the clock in kHz, so "3600000" gives 3600; an unreadable file or a
    // non-numeric text gives 0.
    QFile file(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(file.readAll().trimmed().toLongLong() / 1000);
}

} // namespace

TProcessorInfo ParseCpuInfo(const QByteArray& text)
{
    TProcessorInfo cpu;
    bool seenProcessor = false;
    for (const QByteArray& raw : text.split('\n')) {
        // Lines are "key : value"; a line without a colon, such as the blank line between
        // processor blocks, is skipped.
        const qsizetype colon = raw.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = raw.left(colon).trimmed();
        const QString value = QString::fromUtf8(raw.mid(colon + 1).trimmed());
        if (key == "processor") {
            // A second "processor" key starts the next processor's block, so reading stops and
            // only the first processor's fields count; fields met before the first such key are
            // taken too.
            if (seenProcessor)
                break;
            seenProcessor = true;
        } else if (key == "vendor_id") {
            cpu.Vendor = value;
        } else if (key == "model name") {
            cpu.Name = value;
        } else if (key == "cpu MHz") {
            // The reported clock is fractional, so "2893.202" becomes 2893; a non-numeric value
            // gives 0.
            cpu.MHz = int(std::lround(value.toDouble()));
        } else if (key == "flags" || key == "Features") {
            const QStringList flags = value.split(u' ', Qt::SkipEmptyParts);
            cpu.Flags = QSet<QString>(flags.begin(), flags.end());
        }
    }
    return cpu;
}

TProcessorInfo ReadProcessorInfo()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    TProcessorInfo cpu;
    if (file.open(QIODevice::ReadOnly))
        cpu = ParseCpuInfo(file.readAll());
    // Zero means the text had no clock line or the file could not be opened.
    if (cpu.MHz == 0)
        cpu.MHz = MaxFrequencyMHz();
    return cpu;
}

QString VectorLabel(const TProcessorInfo& cpu)
{
    // Ordered widest first, so the first flag found wins: a processor listing both "avx2" and
    // "sse2" gets "AVX2". No matching flag gives an empty label.
    static const std::pair<const char*, const char*> levels[] = {
        {"avx512f", "AVX-512"}, {"avx2", "AVX2"}, {"avx", "AVX"}, {"sse4_2", "SSE4.2"}, {"sse2", "SSE2"}};
    for (const auto& [flag, label] : levels)
        if (cpu.Flags.contains(QLatin1String(flag)))
            return QLatin1String(label);
    return {};
}

QString WidthLabel(const TProcessorInfo& cpu)
{
    return cpu.Flags.contains(QStringLiteral("lm")) ? QStringLiteral(" 64-bit") : QString();
}

QString SystemDescription()
{
    utsname names{};
    QString release, version;
    // If uname fails, release stays empty, the match fails and all three numbers print as 0.
    if (uname(&names) == 0) {
        release = QString::fromLocal8Bit(names.release);
        version = QString::fromLocal8Bit(names.version);
    }
    // "6.1.0-18-amd64": major, minor and patch level of the kernel.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    // A missing patch group captures an empty string, so "6.1-rc" gives Сборка 0; the patch is
    // printed in hex, so "5.15.167" gives "a7".
    const QRegularExpressionMatch m = numbers.match(release);
    // Built by concatenation: names read from the system may hold "%" themselves.
    return QStringLiteral("Система   : ") + QSysInfo::prettyProductName() + u' ' + QSysInfo::currentCpuArchitecture()
        + QStringLiteral(", Версия: ") + QString::number(m.captured(1).toInt()) + u'.'
        + QString::number(m.captured(2).toInt()) + QStringLiteral(", Сборка: ")
        + QString::number(m.captured(3).toInt(), 16) + QStringLiteral(", \"") + release + u' ' + version + u'"';
}

QString ProcessorDescription(const TProcessorInfo& cpu)
{
    return QStringLiteral("Процессор: ") + cpu.Vendor + QStringLiteral(", ") + cpu.Name + QStringLiteral(", ")
        + QString::number(cpu.MHz) + QStringLiteral(" MHz ") + VectorLabel(cpu) + WidthLabel(cpu);
}

QString PrintingUserName(const QString& fullName, const QString& loginName)
{
    // The description field holds comma-separated fields, so "Full Name,Room,Phone" yields "Full
    // Name"; a blank first field falls through to the login name.
    const QString name = fullName.section(u',', 0, 0).trimmed();
    if (!name.isEmpty())
        return name;
    if (!loginName.trimmed().isEmpty())
        return loginName.trimmed();
    return QStringLiteral("N/A");
}

QString WindowsUserName()
{
    QString fullName;
    QString loginName;
    // getpwuid returns null for an account missing from the database; both names then stay empty
    // and USER supplies the login name.
    if (const passwd* account = getpwuid(geteuid())) {
        if (account->pw_gecos)
            fullName = QString::fromLocal8Bit(account->pw_gecos);
        if (account->pw_name)
            loginName = QString::fromLocal8Bit(account->pw_name);
    }
    if (loginName.isEmpty())
        loginName = qEnvironmentVariable("USER");
    return PrintingUserName(fullName, loginName);
}
