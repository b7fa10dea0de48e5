// The server files as the server sees its folder: numbers, sequence numbers, what is left out,
// and that nothing outside the folder can be read.

#include "files_folder.h"

#include "server/server_files.h"

#include <QDir>

#include <functional>

namespace {

// Builds small folders with TFilesFolder and checks how TServerFiles lists them. Rescan walks the
// folder and returns the files it leaves out, with reasons. ChangedAfter returns the records whose
// sequence number is past a given one, SeqNum gives the latest, and Read returns a file's bytes by
// number or an error. Each record also carries the three fields passed at construction.
const TFileListFields kFields{QStringLiteral("MM"), QStringLiteral("KOVI"), QStringLiteral("Администратор")};

// "<No> <Path>|<Name>" per record, the form failures are easiest to read in.
QStringList Listed(const std::vector<TCMFileTable>& records)
{
    QStringList lines;
    for (const TCMFileTable& r : records)
        lines << QStringLiteral("%1 %2|%3").arg(r.No).arg(r.Path, r.Subject);
    return lines;
}

// Fails the test if the read succeeds, then returns the error text for comparison.
QString ReadError(const TServerFiles& files, int no)
{
    QString error;
    EXPECT_FALSE(files.Read(no, &error).has_value()) << no;
    return error;
}

} // namespace

TEST(ServerFiles, NumbersEachFileOnceAndListsWhatChanged)
{
    TFilesFolder folder;
    folder.Write(QStringLiteral("Files/CONFIG"), "A=1\r\n", FileTime(0));
    folder.Write(QStringLiteral("Files/FOND/SECS"), "SECURITYID\r\n", FileTime(1));
    folder.Write(QStringLiteral("readme.txt"), "top level", FileTime(2));
    TServerFiles files(folder.Root(), kFields);
    // An empty result means no file in this folder was left out.
    EXPECT_TRUE(files.Rescan().empty());

    const std::vector<TCMFileTable> all = files.ChangedAfter(0);
    EXPECT_EQ(Listed(all), (QStringList{QStringLiteral("1 Files|CONFIG"), QStringLiteral("2 Files/FOND|SECS"),
                                        QStringLiteral("3 |readme.txt")}));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].MsgTime, FileTime(1));
    EXPECT_EQ(all[1].MarketID, QStringLiteral("MM"));
    EXPECT_EQ(all[1].FirmShortName, QStringLiteral("KOVI"));
    EXPECT_EQ(all[1].UserName, QStringLiteral("Администратор"));
    EXPECT_EQ(files.SeqNum(), 3);
    EXPECT_EQ(files.FileName(2), QStringLiteral("Files/FOND/SECS"));
    QString error;
    EXPECT_EQ(files.Read(3, &error), QByteArray("top level")) << error.toStdString();

    files.Rescan();
    EXPECT_EQ(files.SeqNum(), 3) << "an unchanged folder changes nothing";
    EXPECT_TRUE(files.ChangedAfter(3).empty());

    struct TCase {
        const char* change;
        std::function<void()> apply;
        QStringList listed; // changed after the number before the change
    };
    // Cases run in order on the same folder, each starting from the state the last one left. File
    // numbers and sequence numbers are separate counters: after the first two cases SeqNum is 5,
    // yet the new file gets number 4. The removal adds nothing, and the returning file takes
    // SeqNum 7.
    const TCase cases[] = {
        {"same size, later time", [&] { folder.Write(QStringLiteral("Files/FOND/SECS"), "SECURITYID\r\n", FileTime(60)); },
         {QStringLiteral("2 Files/FOND|SECS")}},
        {"same time, other size", [&] { folder.Write(QStringLiteral("Files/CONFIG"), "A=12\r\n", FileTime(0)); },
         {QStringLiteral("1 Files|CONFIG")}},
        {"a new file gets the next number", [&] { folder.Write(QStringLiteral("Files/NEWS"), "n", FileTime(5)); },
         {QStringLiteral("4 Files|NEWS")}},
        {"a removed file is no longer listed", [&] { ASSERT_TRUE(QFile::remove(folder.Path(QStringLiteral("readme.txt")))); },
         {}},
        {"a file that comes back keeps its number", [&] { folder.Write(QStringLiteral("readme.txt"), "again", FileTime(2)); },
         {QStringLiteral("3 |readme.txt")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.change);
        const int before = files.SeqNum();
        c.apply();
        files.Rescan();
        EXPECT_EQ(Listed(files.ChangedAfter(before)), c.listed);
        EXPECT_EQ(files.SeqNum(), before + int(c.listed.size()));
    }
    // Four files remain: CONFIG, SECS, NEWS and readme.txt. A start past SeqNum, such as 8 when
    // SeqNum is 7, returns all of them.
    EXPECT_EQ(files.ChangedAfter(0).size(), 4u);
    EXPECT_EQ(files.ChangedAfter(files.SeqNum() + 1).size(), 4u) << "a number never given gets everything";
}

TEST(ServerFiles, NothingOutsideTheFolderIsListedOrRead)
{
    TFilesFolder folder, outside;
    outside.Write(QStringLiteral("secret"), "outside");
    outside.Write(QStringLiteral("CONFIG"), "outside config");
    folder.Write(QStringLiteral("Files/CONFIG"), "inside");
    folder.Write(QStringLiteral(".hidden"), "h");
    folder.Write(QStringLiteral(".git/config"), "h");
    folder.Write(QStringLiteral("Files/") + QString(61, u'N'), "long name");
    folder.Write(QStringLiteral("Files/ABCDEFGHIJKLMNOPQRSTUVWXYZ/x"), "long folder");
    ASSERT_TRUE(QFile::link(outside.Path(QStringLiteral("secret")), folder.Path(QStringLiteral("secret-link"))));
    // Two links lead outside the folder: one to a file and one to the outside folder itself.
    ASSERT_TRUE(QFile::link(outside.Root(), folder.Path(QStringLiteral("Files/OUT"))));

    TServerFiles files(folder.Root(), kFields);
    const std::vector<TUnlistedFile> unlisted = files.Rescan();
    // Two files are reported, the long folder and the long name. Hidden entries and links are
    // dropped without a report.
    ASSERT_EQ(unlisted.size(), 2u);
    EXPECT_EQ(unlisted[0].Name, QStringLiteral("Files/ABCDEFGHIJKLMNOPQRSTUVWXYZ/x"));
    EXPECT_EQ(unlisted[0].Reason, QStringLiteral("the folder is 32 characters long, at most 30 fit"));
    EXPECT_EQ(unlisted[1].Reason, QStringLiteral("the name is 61 characters long, at most 60 fit"));
    EXPECT_TRUE(files.Rescan().empty()) << "each file is reported once";
    EXPECT_EQ(Listed(files.ChangedAfter(0)), QStringList{QStringLiteral("1 Files|CONFIG")});

    EXPECT_EQ(ReadError(files, 0), QStringLiteral("Unknown file #0"));
    // Number 2 was never given, since only one file was listed.
    EXPECT_EQ(ReadError(files, 2), QStringLiteral("Unknown file #2"));

    // After the listing, the folder on the file's way becomes a link to the outside...
    ASSERT_TRUE(QDir(folder.Root()).rename(QStringLiteral("Files"), QStringLiteral("Files.old")));
    ASSERT_TRUE(QFile::link(outside.Root(), folder.Path(QStringLiteral("Files"))));
    // Read checks the path again at read time, so swapping a folder for a link after listing is
    // caught.
    EXPECT_EQ(ReadError(files, 1), QStringLiteral("File #1 (Files/CONFIG) is not inside the files folder"));
    // ...or the file itself does.
    ASSERT_TRUE(QFile::remove(folder.Path(QStringLiteral("Files"))));
    ASSERT_TRUE(QDir(folder.Root()).rename(QStringLiteral("Files.old"), QStringLiteral("Files")));
    ASSERT_TRUE(QFile::remove(folder.Path(QStringLiteral("Files/CONFIG"))));
    ASSERT_TRUE(QFile::link(outside.Path(QStringLiteral("CONFIG")), folder.Path(QStringLiteral("Files/CONFIG"))));
    // When the file itself has become a link, the read reports it gone, and the next Rescan drops
    // it from the list.
    EXPECT_EQ(ReadError(files, 1), QStringLiteral("File #1 (Files/CONFIG) is no longer on the server"));
    files.Rescan();
    EXPECT_TRUE(files.ChangedAfter(0).empty());
}

TEST(ServerFiles, WithoutAFolderThereAreNoFiles)
{
    // An empty root gives an empty list, SeqNum 0 and unknown-file errors.
    TServerFiles files({}, kFields);
    EXPECT_TRUE(files.Rescan().empty());
    EXPECT_TRUE(files.ChangedAfter(0).empty());
    EXPECT_EQ(files.SeqNum(), 0);
    EXPECT_EQ(ReadError(files, 1), QStringLiteral("Unknown file #1"));
}
