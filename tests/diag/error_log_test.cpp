// The error log: entries, monthly files, the report groups, and logs that cannot be written.
#include "diag/logging.h"

#include "diag/data_folders.h"
#include "diag/error.h"
#include "diag/error_report.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace {

KOVI_DECLARE_ERROR(ETestError, EKoviError);

// A line of 100 dashes opens and closes each group of a report.
const QString kSeparator(100, u'-');

QDateTime At(int year, int month, int day, int h, int m, int s)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s));
}

// Returns empty bytes when the file cannot be opened, so a missing log fails the comparison
// instead of the test stopping.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Deep enough that its stack is longer than the error log keeps. The empty statement after the
// call keeps the compiler from turning the recursion into a loop, so every level keeps its frame.
[[gnu::noinline]] void ThrowFromDepth(int depth)
{
    // The test starts at depth 40, which gives 41 frames of this function: more than the 29 frame
    // lines the stack group keeps.
    if (depth == 0)
        throw ETestError(QStringLiteral("deep"));
    ThrowFromDepth(depth - 1);
    asm volatile("");
}

// The report is built inside the handler, while the caught error and the stack it carries still
// exist.
QStringList ReportOfDeepError(int flags)
{
    try {
        ThrowFromDepth(40);
    } catch (const ETestError& e) {
        return BuildErrorReport(e, flags, At(2026, 12, 5, 9, 7, 3));
    }
    // Reached only if ThrowFromDepth returns without throwing, which its code never does.
    return {};
}

} // namespace

using ErrorLog = TTempHome;

TEST_F(ErrorLog, EntryIsBlankLineDateTimeAndClassWithMessage)
{
    // The false flag asks for no detail groups. The entry is a CR LF, the time as dd.MM.yyyy
    // HH:mm:ss, then the class name and message, with the Cyrillic message written as UTF-8.
    const QByteArray entry = ErrorLogEntry(ETestError(QStringLiteral("Ошибка сокета")), false, erAll,
                                           At(2026, 12, 5, 9, 7, 3));
    EXPECT_EQ(entry, QStringLiteral("\r\n05.12.2026 09:07:03\r\nETestError: Ошибка сокета\r\n").toUtf8());
    // A standard exception is headed with the word Exception instead of its own class name.
    EXPECT_EQ(ErrorLogEntry(std::runtime_error("plain"), false, erAll, At(2026, 1, 2, 3, 4, 5)),
              QByteArray("\r\n02.01.2026 03:04:05\r\nException: plain\r\n"));
}

TEST_F(ErrorLog, EntriesOfAMonthShareAFileAndANewMonthStartsOne)
{
    const QString folder = Path(QStringLiteral("log"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The entries fall on 1 and 31 December 2026 and on 1 January 2027. The two December entries
    // go to ERR202612, and the first second of January opens ERR202701.
    WriteErrorLog(folder, ETestError(QStringLiteral("first")), false, erAll, At(2026, 12, 1, 0, 0, 0));
    WriteErrorLog(folder, ETestError(QStringLiteral("second")), false, erAll, At(2026, 12, 31, 23, 59, 59));
    WriteErrorLog(folder, ETestError(QStringLiteral("third")), false, erAll, At(2027, 1, 1, 0, 0, 0));

    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("ERR202612.txt"), QStringLiteral("ERR202701.txt")}));
    // Entries are appended to the month file in the order they were written.
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/ERR202612.txt")),
              QByteArray("\r\n01.12.2026 00:00:00\r\nETestError: first\r\n"
                         "\r\n31.12.2026 23:59:59\r\nETestError: second\r\n"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/ERR202701.txt")),
              QByteArray("\r\n01.01.2027 00:00:00\r\nETestError: third\r\n"));
}

TEST_F(ErrorLog, DetailsFollowTheHeadlineWithCrLfLineEnds)
{
    const QString folder = Path(QStringLiteral("log"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The true flag asks for details, and erAll selects every group, so separators follow the
    // headline.
    WriteErrorLog(folder, ETestError(QStringLiteral("boom")), true, erAll, At(2026, 12, 5, 9, 7, 3));
    const QByteArray text = ReadAll(folder + QStringLiteral("/ERR202612.txt"));
    const QByteArray separator = kSeparator.toUtf8() + "\r\n";
    ASSERT_TRUE(text.startsWith(QByteArray(QByteArray("\r\n05.12.2026 09:07:03\r\nETestError: boom\r\n") + separator)))
        << text.left(300).constData();
    EXPECT_TRUE(text.endsWith(separator));
    // If every LF is part of a CR LF pair, the two counts are equal; a single bare LF breaks the
    // equality.
    EXPECT_EQ(text.count('\n'), text.count("\r\n")) << "every line ends with CR LF";
}

TEST_F(ErrorLog, StackGroupIsCutTo31LinesAndNamesFunctionsAndLines)
{
    const QStringList report = ReportOfDeepError(erStack);
    // Separator, header and 29 frames, then the closing separator.
    ASSERT_EQ(report.size(), kStackGroupLines + 1) << report.join(u'\n').toStdString();
    EXPECT_EQ(report.first(), kSeparator);
    EXPECT_EQ(report[1], QStringLiteral("Список вызовов процедур, создан 05.12.2026 09:07:03"));
    EXPECT_EQ(report.last(), kSeparator);
    // The stack is where the error was made, not where it was logged.
    const QStringList frames = report.mid(2, kStackGroupLines - 2);
    const QStringList deep = frames.filter(QStringLiteral("ThrowFromDepth("));
    // At least 20 of the frames must be ThrowFromDepth, which shows the stack was taken at the
    // throw and not in the report code.
    EXPECT_GE(deep.size(), 20) << frames.join(u'\n').toStdString();
    // Every ThrowFromDepth frame must end with its line number and this source file's name.
    EXPECT_EQ(deep.filter(QRegularExpression(QStringLiteral(R"(\(Line \d+, "error_log_test.cpp"\)$)"))).size(), deep.size())
        << deep.join(u'\n').toStdString();
    EXPECT_TRUE(frames.first().startsWith(u'[')) << frames.first().toStdString();
}

TEST_F(ErrorLog, ErrorWithoutItsOwnStackGetsTheStackOfTheLogger)
{
    // A standard exception carries no stack, so the stack is taken inside BuildErrorReport, and
    // this test's own function appears in it.
    const QStringList report = BuildErrorReport(std::runtime_error("plain"), erStack, At(2026, 12, 5, 9, 7, 3));
    ASSERT_GE(report.size(), 4);
    EXPECT_TRUE(report[1].startsWith(QStringLiteral("Список вызовов процедур")));
    EXPECT_TRUE(report.join(u'\n').contains(QStringLiteral("ErrorWithoutItsOwnStackGetsTheStackOfTheLogger")));
}

TEST_F(ErrorLog, SystemGroupDescribesTheMachine)
{
    const QStringList report = BuildErrorReport(ETestError(QStringLiteral("x")), erSystem, QDateTime::currentDateTime());
    // The system group has four lines: a separator, the system line, the processor line and a
    // closing separator.
    ASSERT_EQ(report.size(), 4);
    EXPECT_TRUE(report[1].startsWith(QStringLiteral("Система   : "))) << report[1].toStdString();
    EXPECT_TRUE(report[2].startsWith(QStringLiteral("Процессор: "))) << report[2].toStdString();
    EXPECT_EQ(report[3], kSeparator);
}

TEST_F(ErrorLog, ModulesAreSortedByAddressAndOurOwnCarryTheVersion)
{
    // Symlinks are resolved so that the program can be compared with the module paths in the
    // report.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString version = QStringLiteral("%1.%2.%3.0 - %4")
                                .arg(KOVI_VERSION_MAJOR)
                                .arg(KOVI_VERSION_MINOR)
                                .arg(KOVI_VERSION_PATCH)
                                .arg(QStringLiteral(KOVI_VERSION_STRING));
    // The check runs once with the module group alone and once limited to modules in the program's
    // own folder.
    for (int flags : {int(erModules), erModules | erOwnFolderOnly}) {
        const QStringList report = BuildErrorReport(ETestError(QStringLiteral("x")), flags, QDateTime::currentDateTime());
        ASSERT_GE(report.size(), 5) << flags;
        EXPECT_EQ(report[1], QStringLiteral("Загруженные модули:"));
        EXPECT_EQ(report.last(), kSeparator);
        QStringList paths;
        QString previous;
        // After the separator and the header, each module takes two lines: its address and path,
        // then its version info. The loop stops before the closing separator.
        for (qsizetype i = 2; i + 1 < report.size(); i += 2) {
            const QString& module = report[i];
            // A module line is '[' at index 0, a 16-character address at 1 to 16, "] " at 17 and
            // 18, and the path from index 19.
            ASSERT_TRUE(module.startsWith(u'[') && module.mid(17, 2) == QStringLiteral("] ")) << module.toStdString();
            // The address text is always 16 characters wide, so plain string order is used as
            // address order.
            EXPECT_LT(previous, module.mid(1, 16)) << "sorted by load address";
            previous = module.mid(1, 16);
            const QString path = module.mid(19);
            paths << path;
            const QString& info = report[i + 1];
            // An info line is either indented by 19 spaces or starts with '<'; from index 19 on it
            // holds the version text.
            EXPECT_EQ(info.size() >= 19 && (info.startsWith(QString(19, u' ')) || info.startsWith(u'<')), true)
                << info.toStdString();
            const bool ours = QFileInfo(path).canonicalFilePath() == program;
            // Only the test program itself carries the build version; every other module shows the
            // no-version text.
            EXPECT_EQ(info.mid(19), ours ? version : QStringLiteral("(нет информации о версии)")) << path.toStdString();
        }
        // The test program must be listed exactly once.
        EXPECT_EQ(paths.filter(QStringLiteral("test_diag")).size(), 1) << flags;
        if (flags & erOwnFolderOnly) {
            // With erOwnFolderOnly, every listed module, after symlinks are resolved, must lie in
            // the program's folder.
            for (const QString& path : paths)
                EXPECT_EQ(QFileInfo(QFileInfo(path).canonicalFilePath()).path(), QFileInfo(program).path());
        } else {
            // Without the filter, the Qt core library must appear in the list.
            EXPECT_FALSE(paths.filter(QStringLiteral("libQt6Core")).isEmpty()) << paths.join(u'\n').toStdString();
        }
    }
}

TEST_F(ErrorLog, LogExceptionWritesTheMonthFileUnderTheLocalFolder)
{
    // LogException takes no folder or time; the check below finds its file under the local data
    // folder's Errors subfolder.
    LogException(ETestError(QStringLiteral("logged")));
    const QDir folder(GetDataFolder(0) + QStringLiteral("Errors"));
    const QStringList files = folder.entryList({QStringLiteral("ERR*.txt")}, QDir::Files);
    // The temporary home starts empty, so the single logged error gives exactly one month file.
    ASSERT_EQ(files.size(), 1);
    const QByteArray text = ReadAll(folder.filePath(files.first()));
    EXPECT_TRUE(text.contains("\r\nETestError: logged\r\n"));
    // The module group in the file shows that LogException writes details as well as the headline.
    EXPECT_TRUE(text.contains(QStringLiteral("Загруженные модули:").toUtf8()));
}

TEST_F(ErrorLog, LogThatCannotBeWrittenIsSkippedSilently)
{
    // Where the Errors folder should be there is a file, so the log can be neither made nor opened.
    const QString local = GetDataFolder(0);
    ASSERT_TRUE(QDir().mkpath(local));
    // A file named Errors stands where the folder should go, so neither mkdir nor opening a month
    // file under it can succeed.
    QFile blocker(local + QStringLiteral("Errors"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LogException(ETestError(QStringLiteral("lost")));
    // The direct call gets the same blocked folder and must return without throwing, just as
    // LogException does.
    WriteErrorLog(local + QStringLiteral("Errors"), ETestError(QStringLiteral("lost")), true, erAll);
    EXPECT_TRUE(QFileInfo(local + QStringLiteral("Errors")).isFile());
    // A size of zero shows that neither call wrote into the blocking file.
    EXPECT_EQ(QFileInfo(local + QStringLiteral("Errors")).size(), 0);
}
