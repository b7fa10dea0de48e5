// The headless dealer as a user runs it: a real process against the local server.
#include "support/local_server.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct TDealerRun {
    QStringList Lines;
    int ExitCode = -1;
};

TDealerRun RunDealer(const QStringList& args, const QByteArray& input, bool closeInput = true)
{
    QProcess dealer;
    dealer.start(QStringLiteral(KOVI_DEALER_EXE), args);
    EXPECT_TRUE(dealer.waitForStarted(10000));
    dealer.write(input);
    if (closeInput)
        dealer.closeWriteChannel();
    EXPECT_TRUE(dealer.waitForFinished(20000)) << dealer.readAllStandardOutput().constData();
    TDealerRun run;
    run.ExitCode = dealer.exitCode();
    run.Lines = QString::fromUtf8(dealer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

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
    const TDealerRun run = RunDealer({QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--service"),
                                      QString::number(server.UdpPort()), QStringLiteral("--user"), QStringLiteral("PETROV"),
                                      QStringLiteral("--password"), QStringLiteral("petrov1"), QStringLiteral("-DEBUG")},
                                     QByteArray("nonsense\n"));
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(Matching(run.Lines, QStringLiteral("state ")),
              (QStringList{QStringLiteral("state msConnecting"), QStringLiteral("state msConnected"),
                           QStringLiteral("state msDisconnecting"), QStringLiteral("state msDisconnected")}));
    EXPECT_EQ(Matching(run.Lines, QStringLiteral("logon ")).size(), 1);
    EXPECT_EQ(Matching(run.Lines, QStringLiteral("error text=\"unknown command: nonsense\"")).size(), 1);
    EXPECT_EQ(run.Lines.back(), QStringLiteral("bye"));
    // The debug switch turns on the message trace in its own format.
    const QStringList sent = Matching(run.Lines, QStringLiteral("["));
    ASSERT_GE(sent.size(), 4);
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QString& l) {
        return l.contains(QStringLiteral("] -> cmLogon(Len=105, Addr=0, Ref=$1) \"Version: 6.4, MarketID: DEAL, UserID: PETROV, PwdHash: <16 bytes>, Language: E, ClientID: KOVI Dealer "));
    })) << sent.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QString& l) {
        return l.contains(QStringLiteral("] <- cmAsyncHello(Len=8, Addr=0, Ref=$0): Ok \"<8 bytes salt>\""));
    }));
}

TEST(HeadlessDealer, ReportsAFailedLogonAndQuits)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    const TDealerRun run = RunDealer({QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--service"),
                                      QString::number(server.UdpPort()), QStringLiteral("--user"), QStringLiteral("PETROV"),
                                      QStringLiteral("--password"), QStringLiteral("bad")},
                                     QByteArray("quit\n"), false);
    EXPECT_EQ(run.ExitCode, 0);
    const QStringList states = Matching(run.Lines, QStringLiteral("state "));
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(states[1].startsWith(QStringLiteral("state msDisconnected reason="))) << states[1].toStdString();
}
