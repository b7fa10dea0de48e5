// The headless dealer's session around its talks: the language it was asked for, a logoff that
// lets the talks end first, a lost server, a logon again, and a robot that comes back by itself.
#include "tools/dealer_process.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Lines the dealer prints: one event word first, never a raw error headline or a blank line.
void ExpectOnlyEventLines(const QStringList& lines)
{
    static const QRegularExpression eventLine(QStringLiteral("^[a-z][a-z-]*( |$)"));
    for (const QString& line : lines)
        EXPECT_TRUE(eventLine.match(line).hasMatch()) << '"' << line.toStdString() << '"';
}

TEST(DealerSession, SpeaksTheLanguageItWasGiven)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TDealerProcess petrov;
    TDealerProcess smirnov;
    ASSERT_TRUE(petrov.LogOn(server, "PETROV", "petrov1", {"--language", "Russian"}));
    ASSERT_TRUE(smirnov.LogOn(server, "SMIRNOV", "smirnov1"));
    petrov.Send("call VOLGA USD/RUB --soft");
    ASSERT_FALSE(smirnov.WaitFor("incoming ").isEmpty());
    smirnov.Send("accept");
    ASSERT_FALSE(petrov.WaitFor("accepted ").isEmpty());
    // The callee holds the word after the pickup and hands it back.
    ASSERT_FALSE(smirnov.WaitFor("changed ", {"word=Y"}).isEmpty());
    smirnov.Send("say hello");
    ASSERT_FALSE(smirnov.WaitFor("item ", {"type=titOutText"}).isEmpty());
    smirnov.Send("word");
    ASSERT_FALSE(petrov.WaitFor("changed ", {"why=tnReceiveWord", "word=Y"}).isEmpty());
    petrov.Send("ticket DEAL=FX CURR=USD");
    petrov.Send("word");
    // The language sources name no deal type for "none": the change reads from nothing.
    const QString theirs = smirnov.WaitFor("item ", {"type=titInTicket"});
    EXPECT_TRUE(theirs.contains("DEAL:->FX")) << theirs.toStdString();
    const QString mine = petrov.WaitFor("item ", {"type=titOutTicket"});
    EXPECT_TRUE(mine.contains(QStringLiteral("DEAL:->Конверсия"))) << mine.toStdString();
    EXPECT_TRUE(petrov.Quit());
    EXPECT_TRUE(smirnov.Quit());
}

TEST(DealerSession, ALogoffLetsTheTalksEndBeforeTheSessionDoes)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TDealerProcess petrov;
    TDealerProcess smirnov;
    ASSERT_TRUE(petrov.LogOn(server, "PETROV", "petrov1"));
    ASSERT_TRUE(smirnov.LogOn(server, "SMIRNOV", "smirnov1"));
    petrov.Send("call VOLGA USD/RUB --soft");
    ASSERT_FALSE(smirnov.WaitFor("incoming ").isEmpty());
    smirnov.Send("accept");
    ASSERT_FALSE(petrov.WaitFor("accepted ").isEmpty());
    smirnov.Mark();
    petrov.Mark();
    petrov.Send("logoff");
    ASSERT_FALSE(petrov.WaitFor("state ", {"msDisconnected"}).isEmpty());
    ASSERT_FALSE(smirnov.WaitFor("callend ", {"state=tsIsFinished"}).isEmpty());
    const QStringList lines = petrov.Lines();
    const auto at = [&](const char* prefix) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QString::fromUtf8(prefix)))
                return i;
        return qsizetype(-1);
    };
    EXPECT_LT(at("callend "), at("state msDisconnecting")) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(smirnov.WaitFor("error ", {}, 300).isEmpty()) << "the other side saw a clean end";
    EXPECT_TRUE(smirnov.WaitFor("item ", {"titInConnLost"}, 10).isEmpty());

    petrov.Send("logon");
    EXPECT_FALSE(petrov.WaitFor("logon ").isEmpty());
    EXPECT_TRUE(petrov.Quit());
    EXPECT_TRUE(smirnov.Quit());
}

TEST(DealerSession, ALostServerLeavesEventLinesOnlyAndTheRobotComesBack)
{
    auto server = std::make_unique<TLocalServer>();
    ASSERT_TRUE(server->Start());
    TLocalServerOptions samePorts;
    samePorts.TcpPort = server->TcpPort();
    samePorts.UdpPort = server->UdpPort();
    TDealerProcess dealer;
    TDealerProcess robot;
    ASSERT_TRUE(dealer.LogOn(*server, "PETROV", "petrov1"));
    ASSERT_TRUE(robot.LogOn(*server, "SMIRNOV", "smirnov1", {"--robot"}));
    server->Stop(); // every connection cut at once
    ASSERT_FALSE(dealer.WaitFor("state ", {"msDisconnected"}).isEmpty());
    ASSERT_FALSE(robot.WaitFor("reconnect ", {"in=1000"}).isEmpty());
    robot.Mark();

    server = std::make_unique<TLocalServer>(samePorts);
    ASSERT_TRUE(server->Start()) << server->ErrorText().toStdString();
    EXPECT_FALSE(robot.WaitFor("logon ", {}, 20000).isEmpty()) << "the robot logged on again by itself";
    dealer.Mark();
    dealer.Send("logon");
    EXPECT_FALSE(dealer.WaitFor("logon ").isEmpty());
    EXPECT_TRUE(dealer.Quit());
    EXPECT_TRUE(robot.Quit());
    ExpectOnlyEventLines(dealer.Lines());
    ExpectOnlyEventLines(robot.Lines());
}

} // namespace
