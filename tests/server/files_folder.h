#pragma once
// A temporary files folder that tests fill with files of chosen bytes and times.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TFilesFolder {
public:
    QString Root() const { return fDir.path(); }
    QString Path(const QString& relative) const { return fDir.filePath(relative); }

    // Writes the file (making its folders) and gives it the time, when one is given.
    void Write(const QString& relative, const QByteArray& bytes, const QDateTime& time = {}) const
    {
        const QString path = Path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
        ASSERT_TRUE(file.flush()); // a later write would move the time again
        if (time.isValid()) {
            ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
        }
    }

private:
    QTemporaryDir fDir;
};

// A whole second, as the list records carry it.
inline QDateTime FileTime(int secondsAfterBase)
{
    return QDateTime::fromSecsSinceEpoch(1718000000 + secondsAfterBase);
}
