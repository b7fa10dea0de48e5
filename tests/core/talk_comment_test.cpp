/*
 * Checks how a talk keeps its private comment, the tiPrivateCom item of its ticket, in one file
 * per talk under the common data folder. The TalkComment fixture gives a temporary home and makes
 * talks either as created here, whose comment counts as loaded, or as listed, whose comment is
 * still in its file. LoadPrivateComm fills the comment from the file with every line ending in CR
 * LF, or with an "E24:" note when the file is missing, unreadable or locked. SavePrivateComm
 * writes it back through ansi::FromUnicode unless it is such a note, the talk has no file number
 * or its comment was never looked for. A lock file beside each comment keeps two programs apart.
 */
#include "../diag/temp_home.h"
#include "support/resource_limits.h"
#include "talk_fixture.h"

#include "core/firm.h"
#include "diag/data_folders.h"
#include "protocol/ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

namespace {

const QString kNotFound = QStringLiteral("E24: The comments are not available. Perhaps the negotiations were "
                                         "conducted on another computer.");
const QString kAnotherInstance =
    QStringLiteral("Perhaps another instance of KOVI Dealing is running on this computer.");

// A temporary machine-wide folder and a manager that is not logged on, so the talks file their
// comments under their own firm, "F1".
class TalkComment : public TTempHome {
protected:
    TTalkFixture f;

    QString Folder() const { return GetDataFolder(dfCommon) + QStringLiteral("Comments/"); }
    QString FileOf(int talkID) const
    {
        // The talk number is zero-padded to nine digits, so talk 123 gives
        // firm_F1_talk000000123comm.txt.
        return Folder() + QStringLiteral("firm_F1_talk%1comm.txt").arg(talkID, 9, 10, QChar(u'0'));
    }

    TKoviChatFirm* Firm() { return f.Manager.FindOrAddFirm("F1", "BANK A", QString()); }

    // A talk created here: its comment counts as loaded from the start.
    std::unique_ptr<TKoviChatTalk> OwnTalk(int talkID = 123)
    {
        auto talk = f.Talk();
        talk->SetThisParty(Firm(), "ivan", "Ivan", QString());
        talk->SetTalkID(talkID);
        return talk;
    }

    // A talk from the server's talk list: its comment is still in its file.
    std::unique_ptr<TKoviChatTalk> ListedTalk(int talkID = 123)
    {
        auto talk = std::make_unique<TKoviChatTalk>(&f.Manager, false);
        talk->SetThisParty(Firm(), "ivan", "Ivan", QString());
        talk->SetTalkID(talkID);
        // Marks the comment as still unread from its file, so SavePrivateComm writes nothing for
        // it until it is looked for.
        talk->SetPrivateCommIsLoaded(false);
        return talk;
    }

    static QString Comment(const TKoviChatTalk& talk) { return talk.Ticket()->ItemValue(tiPrivateCom); }
    static void SetComment(TKoviChatTalk& talk, const QString& text)
    {
        talk.Ticket()->SetItemValue(tiPrivateCom, text);
    }

    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // ASSERT_TRUE inside this helper returns only from the helper, not from the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as "<unreadable>", so it never matches an expected
        // empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

TEST_F(TalkComment, FileNameFromFirmAndNineDigitTalkNumber)
{
    auto talk = OwnTalk(123);
    EXPECT_EQ(QFileInfo(talk->CommentsFileName()).fileName(), "firm_F1_talk000000123comm.txt");
    EXPECT_TRUE(QFileInfo(Folder()).isDir()); // made when the name is computed
    talk->SetTalkID(-1);
    // A negative number keeps its sign ahead of the zero padding: -1 gives talk-000000001.
    EXPECT_EQ(QFileInfo(talk->CommentsFileName()).fileName(), "firm_F1_talk-000000001comm.txt");
    // A firm id from the server never leads out of the folder.
    talk->SetThisParty(f.Manager.FindOrAddFirm("../x/y", QString(), QString()), "ivan", "Ivan", QString());
    talk->SetTalkID(7);
    // Each '/' of the firm id becomes '_', so the name stays a single component inside the
    // comments folder.
    EXPECT_EQ(talk->CommentsFileName(), Folder() + "firm_.._x_y_talk000000007comm.txt");
}

TEST_F(TalkComment, SavedInWindows1251WithCrLfAndLoadedBack)
{
    const QString text = QStringLiteral("Line 1\r\nСтрока 2 € \"q\"\nlast");
    {
        auto talk = OwnTalk();
        SetComment(*talk, text);
        talk->SavePrivateComm();
    }
    // The lone LF before "last" becomes CR LF and a final CR LF is added.
    EXPECT_EQ(ReadFile(FileOf(123)), ansi::FromUnicode(QStringLiteral("Line 1\r\nСтрока 2 € \"q\"\r\nlast\r\n")));
    // No temporary or backup file stays beside the comment.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{"firm_F1_talk000000123comm.txt"});

    auto listed = ListedTalk();
    listed->LoadPrivateComm();
    EXPECT_EQ(Comment(*listed), QStringLiteral("Line 1\r\nСтрока 2 € \"q\"\r\nlast\r\n"));
    EXPECT_TRUE(listed->PrivateCommIsLoaded());
    EXPECT_TRUE(listed->CanSavePrivateComm());
}

TEST_F(TalkComment, LoadedLinesEndWithCrLfWhateverTheFileUsed)
{
    // LF, lone CR and the missing end all become CR LF line ends.
    WriteFile(FileOf(123), "a\nb\rc");
    auto talk = ListedTalk();
    talk->LoadPrivateComm();
    EXPECT_EQ(Comment(*talk), "a\r\nb\r\nc\r\n");
    // Loaded once: a changed file is not read again.
    WriteFile(FileOf(123), "other");
    talk->LoadPrivateComm();
    EXPECT_EQ(Comment(*talk), "a\r\nb\r\nc\r\n");
}

TEST_F(TalkComment, MissingFileIsNotedAndLookedForAgain)
{
    auto talk = ListedTalk();
    talk->LoadPrivateComm();
    // The note fills the comment, yet the talk stays unloaded and savable, so a later load looks
    // for the file again.
    EXPECT_EQ(Comment(*talk), kNotFound);
    EXPECT_FALSE(talk->PrivateCommIsLoaded());
    EXPECT_TRUE(talk->CanSavePrivateComm());
    talk->SavePrivateComm(); // the note is never written
    EXPECT_FALSE(QFile::exists(FileOf(123)));

    WriteFile(FileOf(123), "found");
    talk->LoadPrivateComm();
    EXPECT_EQ(Comment(*talk), "found\r\n");
    EXPECT_TRUE(talk->PrivateCommIsLoaded());
}

TEST_F(TalkComment, TextTypedOverTheNoteIsSavedAndNotReplacedByAnotherLook)
{
    auto talk = ListedTalk();
    talk->LoadPrivateComm();
    ASSERT_EQ(Comment(*talk), kNotFound);
    // Text that no longer equals the note survives the next load; saving writes it and marks the
    // comment loaded.
    SetComment(*talk, "mine");
    talk->LoadPrivateComm();
    EXPECT_EQ(Comment(*talk), "mine");
    talk->SavePrivateComm();
    EXPECT_EQ(ReadFile(FileOf(123)), "mine\r\n");
    EXPECT_TRUE(talk->PrivateCommIsLoaded());
}

TEST_F(TalkComment, OnlyTheLoaderNoteInItsExactCaseIsKeptFromTheFile)
{
    const struct {
        const char* Text;
        bool Saved;
    } cases[] = {
        {"E24: my own words", false},
        {"e24: my own words", true},
        {"E24:no blank", true},
        {" E24: leading blank", true},
        {"", true},
    };
    int id = 200;
    for (const auto& c : cases) {
        // Each case takes a fresh talk number so one case's file cannot answer for another.
        auto talk = OwnTalk(++id);
        SetComment(*talk, c.Text);
        talk->SavePrivateComm();
        EXPECT_EQ(QFile::exists(FileOf(id)), c.Saved) << c.Text;
    }
}

TEST_F(TalkComment, NothingIsWrittenForATalkWhoseCommentWasNeverLookedForOrWhichHasNoNumber)
{
    WriteFile(FileOf(123), "notes of an earlier session\r\n");
    auto listed = ListedTalk(123);
    listed->SavePrivateComm(); // as the manager does when a listed talk ends unseen
    EXPECT_EQ(ReadFile(FileOf(123)), "notes of an earlier session\r\n");

    // A talk number of -1 gives no file under either form of its name.
    auto unnumbered = OwnTalk(-1);
    SetComment(*unnumbered, "no file to keep it in");
    unnumbered->SavePrivateComm();
    EXPECT_FALSE(QFile::exists(FileOf(-1)));
    EXPECT_FALSE(QFile::exists(Folder() + "firm_F1_talk-000000001comm.txt"));
}

TEST_F(TalkComment, UnreadableFileIsNotedThenKeptAsideWhenTheDealerWritesANewComment)
{
    // A folder where the file should be: unreadable for every user, root included.
    WriteFile(FileOf(123) + "/old notes.txt", "old notes\r\n");
    auto talk = ListedTalk();
    talk->LoadPrivateComm();
    const QString note = Comment(*talk);
    // The note names the path that failed and, unlike a held lock, does not point to another
    // running program.
    EXPECT_TRUE(note.startsWith("E24: Error loading the comments \"Cannot open file \"" + FileOf(123) + "\". "))
        << note.toStdString();
    EXPECT_FALSE(note.contains(kAnotherInstance));
    EXPECT_FALSE(talk->PrivateCommIsLoaded());
    EXPECT_TRUE(talk->CanSavePrivateComm());

    talk->SavePrivateComm(); // the note: nothing happens
    EXPECT_TRUE(QFileInfo(FileOf(123)).isDir());

    SetComment(*talk, "new notes");
    // A real comment moves the unreadable entry aside to the same path plus ".unreadable" and
    // writes the new file in its place.
    talk->SavePrivateComm();
    EXPECT_EQ(ReadFile(FileOf(123)), "new notes\r\n");
    EXPECT_EQ(ReadFile(FileOf(123) + ".unreadable/old notes.txt"), "old notes\r\n");
}

TEST_F(TalkComment, FailedSaveRaisesAndKeepsTheCommentAndTheFile)
{
    auto talk = OwnTalk();
    SetComment(*talk, "first");
    talk->SavePrivateComm();
    SetComment(*talk, "second");
    try {
        // The four-byte limit holds only while fullDisk lives, inside this try block; "second"
        // plus CR LF needs eight bytes.
        const TFileSizeLimit fullDisk(4); // as a full disk, for every user
        talk->SavePrivateComm();
        ADD_FAILURE() << "no error";
    } catch (const EKoviChatManagerError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot create file \"" + FileOf(123) + "\". "))
            << e.Message().toStdString();
    }
    // After the failed save the typed comment stays in the ticket, the earlier file is untouched
    // and no partial file is left.
    EXPECT_EQ(Comment(*talk), "second");
    EXPECT_EQ(ReadFile(FileOf(123)), "first\r\n");
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList({"firm_F1_talk000000123comm.txt"}));
    talk->SavePrivateComm(); // the kept comment goes out once the disk takes it
    EXPECT_EQ(ReadFile(FileOf(123)), "second\r\n");
}

TEST_F(TalkComment, CharactersOutsideWindows1251AreRefusedNotLost)
{
    auto talk = OwnTalk();
    SetComment(*talk, "kept");
    talk->SavePrivateComm();
    const QString text = QStringLiteral("rate ok 😀 and 中 and 😀 again, € is fine");
    SetComment(*talk, text);
    try {
        talk->SavePrivateComm();
        ADD_FAILURE() << "no error";
    } catch (const EKoviChatManagerError& e) {
        // The message lists each character it cannot encode once, in the order first met, so the
        // repeated one appears once and € passes.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"😀中\""))) << e.Message().toStdString();
    }
    EXPECT_EQ(Comment(*talk), text);
    EXPECT_EQ(ReadFile(FileOf(123)), "kept\r\n");
}

TEST_F(TalkComment, WhileAnotherProgramHoldsTheLockTheFileIsNeitherLoadedNorOverwritten)
{
    WriteFile(FileOf(123), "first program's notes\r\n");
    // Another program reading or writing the file (a lock of this process is as foreign to a
    // second QLockFile); a running program's lock never grows stale, however old.
    auto other = std::make_unique<QLockFile>(FileOf(123) + ".lock");
    other->setStaleLockTime(0);
    // tryLock(0) takes the lock at once or fails, so the test never waits.
    ASSERT_TRUE(other->tryLock(0));
    {
        QFile lock(FileOf(123) + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        // Backdating the lock by three hours shows that age alone does not make a held lock stale.
        ASSERT_TRUE(
            lock.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600), QFileDevice::FileModificationTime));
    }

    auto listed = ListedTalk();
    listed->LoadPrivateComm();
    const QString note = Comment(*listed);
    EXPECT_TRUE(note.startsWith("E24: Error loading the comments \"Cannot open file")) << note.toStdString();
    EXPECT_TRUE(note.endsWith(QStringLiteral("\" ") + kAnotherInstance)) << note.toStdString();
    EXPECT_FALSE(listed->PrivateCommIsLoaded());
    // A locked file leaves the listed talk unsavable, so text typed over the note is not written.
    EXPECT_FALSE(listed->CanSavePrivateComm());
    SetComment(*listed, "typed over the note");
    listed->SavePrivateComm();
    EXPECT_EQ(ReadFile(FileOf(123)), "first program's notes\r\n");

    auto own = OwnTalk();
    SetComment(*own, "made here");
    try {
        own->SavePrivateComm();
        ADD_FAILURE() << "no error";
    } catch (const EKoviChatManagerError& e) {
        // A talk made here raises on save instead, with the other-instance hint, and the file
        // keeps the first program's notes.
        EXPECT_TRUE(e.Message().endsWith(u' ' + kAnotherInstance)) << e.Message().toStdString();
    }
    EXPECT_EQ(ReadFile(FileOf(123)), "first program's notes\r\n");

    other.reset(); // the other program is done with the file
    // Once the other lock is released the same call succeeds.
    own->SavePrivateComm();
    EXPECT_EQ(ReadFile(FileOf(123)), "made here\r\n");
}

TEST_F(TalkComment, LocksAreHeldOnlyWhileTheFileIsReadOrWritten)
{
    // Counts this process's open descriptors through /proc/self/fd, so the check relies on Linux.
    const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size(); };
    const qsizetype before = openFiles();
    std::vector<std::unique_ptr<TKoviChatTalk>> talks;
    for (int id = 1; id <= 40; ++id) {
        WriteFile(FileOf(id), "notes\r\n");
        talks.push_back(ListedTalk(id));
        talks.back()->LoadPrivateComm();
        SetComment(*talks.back(), "more notes");
        talks.back()->SavePrivateComm();
    }
    // Forty talks each loading and saving stay within a margin of five descriptors.
    EXPECT_LT(openFiles(), before + 5); // no file stays open per talk
    EXPECT_EQ(QDir(Folder()).entryList({"*.lock"}, QDir::Files), QStringList());
    QLockFile another(FileOf(7) + ".lock");
    // A talk's lock is free again after its load and save, so any other holder can take it.
    EXPECT_TRUE(another.tryLock(0));

    // Calls refused while a colleague's still rang carry talk number 0: no file for any of them,
    // and no lock between them.
    for (int i = 0; i < 2; ++i) {
        // Talk number 0 has no file: the load leaves the typed comment and the save writes
        // nothing.
        auto refused = OwnTalk(0);
        SetComment(*refused, "refused call");
        refused->LoadPrivateComm();
        refused->SavePrivateComm();
        EXPECT_EQ(Comment(*refused), "refused call");
    }
    EXPECT_FALSE(QFile::exists(FileOf(0)));
}

TEST_F(TalkComment, LockLeftByAProgramThatEndedDoesNotBlock)
{
    WriteFile(FileOf(123), "notes\r\n");
    // The form QLockFile writes: process id, program name, host name; no such process runs.
    WriteFile(FileOf(123) + ".lock", "2147483646\nKoviDealing\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    auto talk = ListedTalk();
    // QLockFile treats a lock whose recorded process is not running on this host as stale, so the
    // load goes ahead and the talk stays savable.
    talk->LoadPrivateComm();
    EXPECT_EQ(Comment(*talk), "notes\r\n");
    EXPECT_TRUE(talk->CanSavePrivateComm());
}

} // namespace
