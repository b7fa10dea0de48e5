/*
 * Assembles the report lines of an error-log entry: a leading separator, then a stack group, a
 * system group and a module group as the flags choose, each closed by a separator. The stack comes
 * from the error object when it carries one, otherwise from the current call. Each module gets a
 * line with its load address in 16 hex digits and its path, then a second line with its preferred
 * base when that differs, and a version text that is real only for the program file.
 */
#include "diag/error_report.h"

#include "diag/data_folders.h"
#include "diag/error.h"
#include "diag/module_list.h"
#include "diag/system_info.h"

#include <QFileInfo>

namespace {

// One hundred dashes, shared by every group.
const QString kSeparator(100, u'-');
const QString kNoVersion = QStringLiteral("(нет информации о версии)");
// Nineteen spaces, the width of "<", 16 hex digits and "> ", so the version texts line up whether
// or not a base is shown.
const QString kVersionIndent(19, u' ');

QString Hex16(quint64 value)
{
    // Zero-padded to 16 hex digits: 0x7f00 gives "0000000000007f00".
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0'));
}

void AddStackGroup(QStringList& lines, const std::exception& e, const QDateTime& now)
{
    const auto* own = dynamic_cast<const EKoviError*>(&e);
    // Capture(1) leaves out this function's own frame.
    const TStackTrace stack = own && !own->StackTrace().IsEmpty() ? own->StackTrace() : TStackTrace::Capture(1);
    lines << QStringLiteral("Список вызовов процедур, создан ") + now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    lines << stack.Lines();
    // The cut counts every line already in the list, the opening separator included. With the
    // separator and the header that leaves at most 29 frames, and with the closing separator the
    // group holds 31 lines.
    if (lines.size() > kStackGroupLines)
        lines.resize(kStackGroupLines);
    lines << kSeparator;
}

void AddSystemGroup(QStringList& lines)
{
    lines << SystemDescription() << ProcessorDescription(ReadProcessorInfo()) << kSeparator;
}

// Folders compared in their canonical form: links resolved, no "." or "..".
QString CanonicalFolder(const QString& file)
{
    return QFileInfo(QFileInfo(file).canonicalFilePath()).path();
}

void AddModulesGroup(QStringList& lines, bool ownFolderOnly)
{
    // Canonical paths are used on both sides, so a module reached through a link still matches the
    // program's folder.
    const QString program = QFileInfo(ProgramFilePath()).canonicalFilePath();
    const QString programFolder = QFileInfo(program).path();
    lines << QStringLiteral("Загруженные модули:");
    for (const TModuleInfo& module : LoadedModules()) {
        // With erOwnFolderOnly, a module outside the program's folder loses both of its lines.
        if (ownFolderOnly && CanonicalFolder(module.Path) != programFolder)
            continue;
        lines << u'[' + Hex16(module.LoadAddress) + QStringLiteral("] ") + module.Path;
        // The preferred base is shown in angle brackets only when the module sits somewhere other
        // than where its file asks to be loaded; otherwise the indent keeps the columns.
        const QString base = module.PreferredBase != module.LoadAddress
            ? u'<' + Hex16(module.PreferredBase) + QStringLiteral("> ")
            : kVersionIndent;
        // Only our own program carries version data that we can trust; shared libraries have none.
        const bool ours = QFileInfo(module.Path).canonicalFilePath() == program;
        lines << base
                + (ours ? QStringLiteral("%1.%2.%3.0 - %4")
                              .arg(KOVI_VERSION_MAJOR)
                              .arg(KOVI_VERSION_MINOR)
                              .arg(KOVI_VERSION_PATCH)
                              .arg(QStringLiteral(KOVI_VERSION_STRING))
                        : kNoVersion);
    }
    lines << kSeparator;
}

} // namespace

QStringList BuildErrorReport(const std::exception& e, int flags, const QDateTime& now)
{
    QStringList lines{kSeparator};
    if (flags & erStack)
        AddStackGroup(lines, e, now);
    if (flags & erSystem)
        AddSystemGroup(lines);
    if (flags & erModules)
        AddModulesGroup(lines, flags & erOwnFolderOnly);
    return lines;
}
