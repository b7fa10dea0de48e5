#include "diag/data_folders.h"

#include "diag/error.h"
#include "diag/logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <mutex>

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

// A folder that exists and may be written, or whose nearest existing ancestor is a folder that
// may be written (so it can be made).
bool CanWriteInto(const QString& folder)
{
    QString path = QFileInfo(folder).absoluteFilePath();
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return false;
        path = parent;
    }
    const QFileInfo existing(path);
    return existing.isDir() && existing.isWritable();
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

QString SharedDataFolder()
{
    const QString common = GetDataFolder(dfCommon);
    if (CanWriteInto(common))
        return common;
    const QString own = GetDataFolder(dfLocal);
    static std::mutex guard;
    static QSet<QString> announced;
    bool first = false;
    {
        std::lock_guard lock(guard);
        const QString key = common + u'|' + own;
        first = !announced.contains(key);
        announced.insert(key);
    }
    if (first)
        LogException(EKoviError(QStringLiteral("The machine-wide folder \"%1\" cannot be written by this user; the data "
                                               "shared by all users of this computer (private comments) are kept in "
                                               "\"%2\" instead.")
                                    .arg(common, own)),
                     false);
    return own;
}
