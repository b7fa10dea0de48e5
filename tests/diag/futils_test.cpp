// The appending driver on real files.
#include "diag/futils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as "<missing>", so an absent file fails the comparison with a
// visible value.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The ASSERTs here return only from this helper; gtest still records the failure against the
// calling test.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Filler(int size)
{
    return QByteArray(size, 'x');
}

} // namespace

TEST(AppendFile, CutsAtTheFirstEndOfFileMarkInTheLast128Bytes)
{
    // Window cases worked through: 72+1+127 is 200 bytes, so the last 128 start exactly at the
    // mark at offset 72 and the text is cut there; with 71+1+128 the mark sits at offset 71, one
    // byte outside, and "new" goes after everything.
    const QByteArray mark(1, kEndOfFileMark);
    const struct {
        const char* what;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"empty file", "", "new"},
        {"no mark", "old\r\n", "old\r\nnew"},
        {"mark at the end", "old" + mark, "oldnew"},
        {"text after the mark", "old" + mark + "junk", "oldnew"},
        {"two marks: the first counts", "a" + mark + "b" + mark, "anew"},
        {"mark just inside the window", Filler(72) + mark + Filler(127), Filler(72) + "new"},
        {"mark just before the window", Filler(71) + mark + Filler(128), Filler(71) + mark + Filler(128) + "new"},
    };
    for (const auto& c : cases) {
        // A fresh folder per case keeps one case's file from reaching the next.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        WriteAll(path, c.before);
        {
            // The inner scope ends the writer before the file is read back.
            TAppendFile file(path);
            ASSERT_TRUE(file.IsOpen()) << c.what << ": " << file.ErrorString().toStdString();
            EXPECT_TRUE(file.Write("new"));
        }
        EXPECT_EQ(ReadAll(path), c.after) << c.what;
    }
}

TEST(AppendFile, CreatesTheFileAndItsMissingFolders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/log.txt"));
    {
        TAppendFile file(path);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Write("one"));
        EXPECT_TRUE(file.Write("two"));
    }
    EXPECT_EQ(ReadAll(path), "onetwo");
}

TEST(AppendFile, MakesAReadOnlyFileWritableByItsOwner)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    WriteAll(path, "old");
    // Owner-read and group-read only; the writer must add the owner's write bit before it can
    // append.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    {
        TAppendFile file(path);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Write("new"));
    }
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::WriteOwner);
    EXPECT_EQ(ReadAll(path), "oldnew");
}

TEST(AppendFile, FolderThatCannotBeMadeLeavesItClosed)
{
    // A plain file where the folder should be: fails for every user, root included.
    QTemporaryDir dir;
    WriteAll(dir.filePath(QStringLiteral("blocked")), "I am a file");
    TAppendFile file(dir.filePath(QStringLiteral("blocked/log.txt")));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.ErrorString().isEmpty());
    EXPECT_FALSE(file.Write("lost"));
}

TEST(AppendFile, DeviceIsWrittenWithoutCutting)
{
    // Only opening and writing are checked here, since nothing written to the device can be read
    // back.
    TAppendFile file(QStringLiteral("/dev/null"));
    ASSERT_TRUE(file.IsOpen()) << file.ErrorString().toStdString();
    EXPECT_TRUE(file.Write("into the void"));
}
