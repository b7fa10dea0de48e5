#include "diag/data_folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kMaker = QStringLiteral("KOVI");

// The machine-wide folder: /var/lib is where the file-system hierarchy keeps state that programs
// change while they run, shared by all users (the XDG system data folders are read-only by design).
// KOVI_COMMON_DATA_DIR moves it, for tests and for sites that keep it elsewhere.
QString CommonDataBase()
{
    const QString overridden = qEnvironmentVariable("KOVI_COMMON_DATA_DIR");
    return overridden.isEmpty() ? QStringLiteral("/var/lib") : overridden;
}

QString BaseFolder(int kind)
{
    switch (kind) {
    case dfLocal:
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case dfRoaming:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    case dfCommon:
        return CommonDataBase();
    default:
        return {};
    }
}

QString WithSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString ProgramDataName(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).completeBaseName();
    if (name.startsWith(kMaker, Qt::CaseInsensitive))
        name.remove(0, kMaker.size());
    return name;
}

QString ProgramFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString GetDataFolder(int kind)
{
    const QString base = BaseFolder(kind);
    if (base.isEmpty())
        return {};
    QString folder = WithSlash(base) + kMaker + u'/' + ProgramDataName(ProgramFilePath());
    if (kind == dfLocal)
        folder += QStringLiteral(" (64-bit)");
    return folder + u'/';
}
