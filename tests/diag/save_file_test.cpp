// The writer of whole files on real files, with failures provoked the way a full disk shows them.
#include "support/resource_limits.h"

#include "diag/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class SaveWholeFileTest : public ::testing::Test {
protected:
    QTemporaryDir fDir;
    // Target is the saved file; Entries lists everything in the folder except . and .., which
    // exposes any temporary file left beside it.
    QString Target() const { return fDir.filePath(QStringLiteral("notes.txt")); }
    QStringList Entries() const { return QDir(fDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

TEST_F(SaveWholeFileTest, ReplacesTheFileWholeWithTheGivenPermissions)
{
    QString error;
    // The first save takes the default permissions; the second passes owner read and write, which
    // the masked comparison then expects exactly.
    ASSERT_TRUE(SaveWholeFile(Target(), "old", error)) << error.toStdString();
    ASSERT_TRUE(SaveWholeFile(Target(), "new", error, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(ReadAll(Target()), "new");
    EXPECT_EQ(QFile::permissions(Target()) & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Entries(), QStringList{"notes.txt"});
}

TEST_F(SaveWholeFileTest, AWriteThatDoesNotReachTheDiskFailsAndKeepsTheOldFile)
{
    QString error;
    ASSERT_TRUE(SaveWholeFile(Target(), "old notes", error));
    const QByteArray large(64 * 1024, 'x'); // more than one buffer, so some of it is written at once
    // Both a short text already over 16 bytes and a 64 KiB one must fail under the limit and leave
    // the old content.
    for (const QByteArray& bytes : {QByteArray("new notes, longer than the limit"), large}) {
        bool saved = true;
        error.clear();
        {
            // The limit lives only in this scope, so the checks after it read the file without it.
            const TFileSizeLimit limit(16);
            saved = SaveWholeFile(Target(), bytes, error);
        }
        EXPECT_FALSE(saved) << bytes.size();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadAll(Target()), "old notes");
        EXPECT_EQ(Entries(), QStringList{"notes.txt"}); // no temporary file left behind
    }
}

TEST_F(SaveWholeFileTest, AFolderWhereTheFileShouldBeIsAnError)
{
    // A folder named like the target: saving must fail with a message and leave the folder in
    // place.
    ASSERT_TRUE(QDir(fDir.path()).mkdir(QStringLiteral("notes.txt")));
    QString error;
    EXPECT_FALSE(SaveWholeFile(Target(), "text", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(Target()).isDir());
}

} // namespace
