// The headless dealer as a user runs it: a real process against the local server.
#include "support/local_server.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// One finished run: the non-empty output lines in order and the process's exit code.
struct TDealerRun {
    QStringList Lines;
    int ExitCode = -1;
};

// Feeds `input` to a dealer. With `awaited` prefixes, waits until a line with each has been printed
// and then says "quit"; otherwise closes the input at once (the end of input logs off too).
TDealerRun RunDealer(const QStringList& args, const QByteArray& input, const QStringList& awaited = {})
{
    QProcess dealer;
    // The executable path is a compile-time macro.
    dealer.start(QStringLiteral(KOVI_DEALER_EXE), args);
    EXPECT_TRUE(dealer.waitForStarted(10000));
    dealer.write(input);
    QByteArray output;
    if (awaited.isEmpty()) {
        // Closing stdin is the end of input, and the dealer logs off on it.
        dealer.closeWriteChannel();
    } else {
        // A prefix counts only at the very start of the output or just after a newline, so "xfile
        // " inside a line does not match "file ".
        auto allSeen = [&] {
            const QString text = QString::fromUtf8(output);
            return std::all_of(awaited.begin(), awaited.end(), [&](const QString& prefix) {
                return text.startsWith(prefix) || text.contains(u'\n' + prefix);
            });
        };
        // One 15-second budget covers all prefixes; the loop stops once all are seen, when time
        // runs out, or when no more output arrives in the time left.
        QDeadlineTimer deadline(15000);
        while (!allSeen() && !deadline.hasExpired() && dealer.waitForReadyRead(int(deadline.remainingTime())))
            output += dealer.readAllStandardOutput();
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(allSeen()) << output.constData();
        dealer.write("quit\n");
    }
    EXPECT_TRUE(dealer.waitForFinished(20000)) << dealer.readAllStandardOutput().constData();
    output += dealer.readAllStandardOutput();
    TDealerRun run;
    run.ExitCode = dealer.exitCode();
    // SkipEmptyParts drops the empty piece after the last newline, and blank lines too.
    run.Lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// Keeps the lines starting with prefix, in their original order.
QStringList Matching(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

} // namespace

TEST(HeadlessDealer, LogsOnAndOffWhenItsInputEnds)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    // Input is one unknown command and then end of input, so the run covers logon, one error and
    // the logoff the end of input causes.
    const TDealerRun run = RunDealer({QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--service"),
                                      QString::number(server.UdpPort()), QStringLiteral("--user"), QStringLiteral("PETROV"),
                                      QStringLiteral("--password"), QStringLiteral("petrov1"), QStringLiteral("-DEBUG")},
                                     QByteArray("nonsense\n"));
    EXPECT_EQ(run.ExitCode, 0);
    // Exactly these four states in this order: a second connect or a missing disconnect fails
    // here.
    EXPECT_EQ(Matching(run.Lines, QStringLiteral("state ")),
              (QStringList{QStringLiteral("state msConnecting"), QStringLiteral("state msConnected"),
                           QStringLiteral("state msDisconnecting"), QStringLiteral("state msDisconnected")}));
    EXPECT_EQ(Matching(run.Lines, QStringLiteral("logon ")).size(), 1);
    EXPECT_EQ(Matching(run.Lines, QStringLiteral("error text=\"unknown command: nonsense\"")).size(), 1);
    // "bye" is the last line printed before the process exits.
    EXPECT_EQ(run.Lines.back(), QStringLiteral("bye"));
    // The debug switch turns on the message trace in its own format.
    const QStringList sent = Matching(run.Lines, QStringLiteral("["));
    // At least four trace lines, so the checks below search a real trace.
    ASSERT_GE(sent.size(), 4);
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QString& l) {
        return l.contains(QStringLiteral("] -> cmLogon(Len=105, Addr=0, Ref=$1) \"Version: 6.4, MarketID: DEAL, UserID: PETROV, PwdHash: <16 bytes>, Language: E, ClientID: KoviDealer "));
    })) << sent.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QString& l) {
        return l.contains(QStringLiteral("] <- cmAsyncHello(Len=8, Addr=0, Ref=$0): Ok \"<8 bytes salt>\""));
    }));
}

// With a bad password the dealer reaches only two states, the second a disconnect carrying a
// reason; "quit" then exits with code 0.
TEST(HeadlessDealer, ReportsAFailedLogonAndQuits)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    const TDealerRun run = RunDealer({QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--service"),
                                      QString::number(server.UdpPort()), QStringLiteral("--user"), QStringLiteral("PETROV"),
                                      QStringLiteral("--password"), QStringLiteral("bad")},
                                     QByteArray("quit\n"));
    EXPECT_EQ(run.ExitCode, 0);
    const QStringList states = Matching(run.Lines, QStringLiteral("state "));
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(states[1].startsWith(QStringLiteral("state msDisconnected reason="))) << states[1].toStdString();
}

TEST(HeadlessDealer, FetchesServerFiles)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    // The run waits for both a "file " line and an "error " line before sending "quit", so both
    // fetches have answered.
    const TDealerRun run = RunDealer({QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--service"),
                                      QString::number(server.UdpPort()), QStringLiteral("--user"), QStringLiteral("BAKER"),
                                      QStringLiteral("--password"), QStringLiteral("baker1")},
                                     QByteArray("file Files/CONFIG\nfile Files/NOPE\n"),
                                     {QStringLiteral("file "), QStringLiteral("error ")});
    EXPECT_EQ(run.ExitCode, 0);
    const QStringList files = Matching(run.Lines, QStringLiteral("file "));
    ASSERT_EQ(files.size(), 1) << run.Lines.join(u'\n').toStdString();
    // The CONFIG fetch gives the single file line, with the name and then a number.
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("file name=Files/CONFIG no="))) << files[0].toStdString();
    // The fetch of a file the server lacks is answered with one E21 error.
    EXPECT_EQ(Matching(run.Lines, QStringLiteral("error text=\"E21: ")).size(), 1);
}
