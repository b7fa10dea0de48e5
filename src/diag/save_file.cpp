#include "diag/save_file.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

bool SaveWholeFile(const QString& fileName, const QByteArray& bytes, QString& error,
                   std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(fileName);
    // An uncommitted QSaveFile removes its temporary file when it goes.
    const auto fail = [&] {
        error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (permissions && !file.setPermissions(*permissions))
        return fail();
    if (file.write(bytes) != bytes.size())
        return fail();
    // QSaveFile::commit() ignores a failure of its own final flush (a full disk, a file-size
    // limit) and renames the short file over the old one, so the buffer is flushed and synced
    // here, where a failure can still keep the old file.
    if (!file.flush())
        return fail();
    // A file system that cannot sync (EINVAL, ENOTSUP) has nothing more to write.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!file.commit())
        return fail();
    return true;
}
