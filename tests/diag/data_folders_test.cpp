// The program's data folders and the name they are built from.
#include "diag/data_folders.h"
#include "diag/logging.h"

#include "temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

// The folder and one trailing extension are dropped, so "Tool.v2.exe" keeps ".v2". A leading maker
// word in any letter case is also dropped. The same word in the middle, as in "MyKoviTool", is
// kept.
TEST(ProgramDataName, DropsFolderExtensionAndLeadingMakerName)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"KOVITool", "Tool"},
        {"Dealing", "Dealing"},
        {"KoviDealing", "Dealing"},
        {"/opt/kovi/bin/KoviDealingServer", "DealingServer"},
        {"C:/Program Files/KOVI/kovidealing.exe", "dealing"},
        {"Tool.v2.exe", "Tool.v2"},
        {"MyKoviTool", "MyKoviTool"},
    };
    // The path is printed after a failure so the failing case can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(ProgramDataName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

using DataFolders = TTempHome;

// Kind 0 is the only base whose name gets the " (64-bit)" suffix. Every result ends with a slash.
TEST_F(DataFolders, EachKindHasItsBaseAndTheProgramName)
{
    // The test program is test_diag: no maker prefix to drop.
    const struct {
        int kind;
        QString expected;
    } cases[] = {
        {0, Path(QStringLiteral("data/KOVI/test_diag (64-bit)/"))},
        {1, Path(QStringLiteral("config/KOVI/test_diag/"))},
        {2, Path(QStringLiteral("common/KOVI/test_diag/"))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDataFolder(c.kind), c.expected) << c.kind;
        // GetDataFolder only builds the name; the folder stays absent until something writes
        // there.
        EXPECT_FALSE(QDir(c.expected).exists()) << "folders are created by their users";
    }
}

TEST_F(DataFolders, MachineWideFolderDefaultsToVarLib)
{
    Unset("KOVI_COMMON_DATA_DIR");
    // When the variable is unset, the machine-wide base is /var/lib and does not depend on the
    // temporary home.
    EXPECT_EQ(GetDataFolder(2), QStringLiteral("/var/lib/KOVI/test_diag/"));
}

TEST_F(DataFolders, UnknownKindGivesNoFolder)
{
    // Kinds above 2 and below 0 both give an empty string.
    EXPECT_TRUE(GetDataFolder(3).isEmpty());
    EXPECT_TRUE(GetDataFolder(-1).isEmpty());
}

TEST_F(DataFolders, SharedDataFallBackToTheUsersOwnFolderWhenTheMachineWideOneCannotBeWritten)
{
    EXPECT_EQ(SharedDataFolder(), GetDataFolder(dfCommon)) << "a folder that can be made is used";

    // A file where the machine-wide base should be: no user can write there, root included.
    const QString blocked = Path(QStringLiteral("blocked"));
    {
        // A plain file at the base path makes any folder beneath it impossible to create, whatever
        // the permissions.
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Set("KOVI_COMMON_DATA_DIR", blocked);
    EXPECT_EQ(SharedDataFolder(), GetDataFolder(dfLocal));
    // Called a second time so that the check below can confirm the warning is logged only once.
    EXPECT_EQ(SharedDataFolder(), GetDataFolder(dfLocal));
    // The fallback is reported in the error log file named for the current time.
    QFile log(ErrorLogFolder() + u'/' + ErrorLogFileName(QDateTime::currentDateTime()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_EQ(logged.count(QByteArray("cannot be written by this user")), 1) << "said once";
    EXPECT_TRUE(logged.contains(GetDataFolder(dfLocal).toUtf8())) << logged.constData();
}
