// Two headless dealers side by side, as two terminals would drive them: calls answered, refused
// and withdrawn, a whole negotiation to a confirmed deal, a protocol error that leaves the session
// running, and the practice robot.
#include "tools/dealer_process.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture for every test in this file: one local server and two dealer processes, both logged on
// before the test body runs, with no talk open yet.
struct TTwoDealers : testing::Test {
    TLocalServer Server;
    TDealerProcess Petrov; // SEVB
    TDealerProcess Smirnov; // VOLGA

    void SetUp() override
    {
        // The server has to be running before either LogOn, because each logon is made against it;
        // a failed ASSERT here stops the test before its body runs.
        ASSERT_TRUE(Server.Start());
        ASSERT_TRUE(Petrov.LogOn(Server, "PETROV", "petrov1"));
        ASSERT_TRUE(Smirnov.LogOn(Server, "SMIRNOV", "smirnov1"));
    }

    // Petrov calls Volga and Smirnov answers; both see the talk running.
    void Answered(const QString& call = QStringLiteral("call VOLGA USD/RUB --soft"))
    {
        // The default call has no hard-word option beyond "--soft", so the side without the word
        // may still type; pass another command line to get a hard-word call.
        Petrov.Send(call);
        // The incoming line has to carry the caller's firm, user and subject, so a wrong caller or
        // subject fails here and not later in the talk.
        ASSERT_FALSE(Smirnov.WaitFor("incoming ", {"firm=SEVTORG", "user=PETROV", "subject=USD/RUB"}).isEmpty());
        Smirnov.Send("accept");
        ASSERT_FALSE(Petrov.WaitFor("accepted ", {"user=SMIRNOV"}).isEmpty());
        ASSERT_FALSE(Smirnov.WaitFor("accepted ", {"user=PETROV"}).isEmpty());
        // The word Petrov passed at pickup has reached Smirnov once it is acknowledged.
        ASSERT_TRUE(Acknowledged(Petrov));
    }

    // Polls the dealer's "talks" listing until the active talk shows nothing waiting
    // ("waiting=-"). Each round marks the output, asks again and waits 50 ms, so 100 rounds give
    // up after about 5 seconds, and the result is false.
    static bool Acknowledged(TDealerProcess& dealer)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            dealer.Mark();
            dealer.Send("talks");
            if (!dealer.WaitFor("talk ", {"list=active", "waiting=-"}, 50).isEmpty())
                return true;
        }
        return false;
    }
};

TEST_F(TTwoDealers, NegotiateFromTheCallToAConfirmedDeal)
{
    Answered();
    // With the soft word from the default call, Smirnov can speak as soon as the pickup word has
    // been acknowledged.
    Smirnov.Send("say Hello, how can I help?");
    ASSERT_FALSE(Petrov.WaitFor("item ", {"type=titInText", "text=\"Hello, how can I help?\""}).isEmpty());
    ASSERT_FALSE(Smirnov.WaitFor("item ", {"type=titOutText"}).isEmpty()) << "own phrase shown once acknowledged";
    // A bare "word" hands the word back with no phrase, which is why it adds no history item
    // below.
    Smirnov.Send("word");
    ASSERT_FALSE(Petrov.WaitFor("changed ", {"why=tnReceiveWord", "word=Y"}).isEmpty());

    // The ticket is sent as Petrov's BUY; the check below expects Smirnov to see SELL, his own
    // side of the same deal.
    Petrov.Send("ticket DEAL=FX SELL_BUY=BUY CURR=USD SUM1=1000000 RATE=92.5");
    Petrov.Send("confirm Done at 92.5");
    ASSERT_FALSE(Smirnov.WaitFor("item ", {"type=titInTicket", "SELL_BUY:->SELL"}).isEmpty())
        << "each side sees its own side of the deal";
    // Petrov's confirmation also hands Smirnov the word, so his line carries both "word=Y" and
    // "confirmed=they".
    ASSERT_FALSE(Smirnov.WaitFor("changed ", {"why=tnTheyConfirm", "word=Y", "confirmed=they"}).isEmpty());
    ASSERT_FALSE(Petrov.WaitFor("item ", {"type=titOutConfirmation", "Done at 92.5"}).isEmpty());

    // Smirnov confirms with no text; this closes the talk, and both sides finish with
    // tsIsFinished.
    Smirnov.Send("confirm");
    ASSERT_FALSE(Smirnov.WaitFor("item ", {"type=titOutConfirmFinMark"}).isEmpty()) << "acknowledged second";
    ASSERT_FALSE(Petrov.WaitFor("item ", {"type=titInConfirmFinMark"}).isEmpty());
    ASSERT_FALSE(Petrov.WaitFor("callend ", {"state=tsIsFinished"}).isEmpty());
    ASSERT_FALSE(Smirnov.WaitFor("callend ", {"state=tsIsFinished"}).isEmpty());

    Petrov.Mark();
    Petrov.Send("show");
    ASSERT_FALSE(Petrov.WaitFor("shown ").isEmpty());
    // History lines come back in talk order; the expected list reads in, out ticket, out
    // confirmation, in confirmation, final mark.
    const QStringList history = Petrov.Matching("history ");
    // Smirnov's word came without a phrase, so it left no item.
    const QStringList types = {"titInText", "titOutTicket", "titOutConfirmation", "titInConfirmation",
                               "titInConfirmFinMark"};
    // The sizes are checked with ASSERT first so the loop below never indexes past the end of
    // history.
    ASSERT_EQ(history.size(), types.size()) << history.join(u'\n').toStdString();
    for (int i = 0; i < types.size(); ++i)
        EXPECT_TRUE(history[i].contains("type=" + types[i])) << history[i].toStdString();
    Petrov.Send("talks");
    EXPECT_FALSE(Petrov.WaitFor("talk ", {"list=finished", "confirmed=we,they"}).isEmpty());

    // The dealer's own note on the finished talk, and the talk exported.
    Petrov.Send("comment Call back Smirnov on Monday");
    const QString comment = Petrov.WaitFor("comment ");
    // The file path is taken as the text after the last '=' in the line, so a line ending in
    // "=/tmp/n.txt" gives "/tmp/n.txt"; a path holding '=' would be cut.
    const QString commentFile = comment.section(u'=', -1);
    QFile note(commentFile);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly)) << comment.toStdString();
    // The note is stored with a CRLF line end, not a bare newline.
    EXPECT_EQ(note.readAll(), QByteArray("Call back Smirnov on Monday\r\n"));
    // The temporary directory lives until the test ends and is removed with both exported files.
    QTemporaryDir dir;
    const QString csv = dir.filePath("talk.csv");
    Petrov.Send("export " + csv);
    ASSERT_FALSE(Petrov.WaitFor("exported ").isEmpty());
    QFile exported(csv);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray rows = exported.readAll();
    // The export starts with the UTF-8 byte order mark, then a header of semicolon-separated
    // column names.
    EXPECT_TRUE(rows.startsWith("\xEF\xBB\xBF" "CALLID;CALLDIR;CALLSTATUS;")) << rows.left(60).constData();
    EXPECT_TRUE(rows.contains(";\"Out\";\"Deal\";")) << rows.constData();

    // The deal captured: each firm captures its own side, a trade listed to that firm alone.
    Petrov.Send("capture");
    const QString captured = Petrov.WaitFor("captured ");
    ASSERT_FALSE(captured.isEmpty());
    // Takes the token after "addr=" up to the next space: "captured addr=42 x=1" gives "42".
    const QString no = captured.section(QStringLiteral("addr="), 1).section(u' ', 0, 0);
    ASSERT_FALSE(Petrov.WaitFor("trade-changed ", {"status=Confirmed", "ticket=Y"}).isEmpty());
    Smirnov.Send("capture");
    const QString theirCapture = Smirnov.WaitFor("captured ");
    ASSERT_FALSE(theirCapture.isEmpty());
    const QString theirNo = theirCapture.section(QStringLiteral("addr="), 1).section(u' ', 0, 0);
    // Each firm captures under its own number, so the two numbers must differ.
    EXPECT_NE(theirNo, no);
    ASSERT_FALSE(Smirnov.WaitFor("trade-changed ", {"status=Confirmed", "cpfirm=SEVTORG", "ticket=Y"}).isEmpty());
    Smirnov.Send("trade " + theirNo);
    EXPECT_FALSE(Smirnov.WaitFor("ticket-item ", {"item=SELL_BUY", "value=SELL"}).isEmpty());
    Smirnov.Send("trades");
    // Each side lists one trade, its own.
    EXPECT_FALSE(Smirnov.WaitFor("trades ", {"count=1"}).isEmpty()) << "Petrov's trade is not Volga's";
    Petrov.Send("trades");
    EXPECT_FALSE(Petrov.WaitFor("trades ", {"count=1"}).isEmpty());
    Petrov.Send("cancel " + no);
    // The trade is a confirmed deal with no exchange order behind it, so cancelling it prints an
    // error line.
    EXPECT_FALSE(Petrov.WaitFor("error ").isEmpty()) << "no exchange order to withdraw";
    const QString trades = dir.filePath("trades.csv");
    Petrov.Send("export-trades " + trades);
    ASSERT_FALSE(Petrov.WaitFor("exported-trades ", {"count=1"}).isEmpty());
    QFile tradeRows(trades);
    ASSERT_TRUE(tradeRows.open(QIODevice::ReadOnly));
    EXPECT_TRUE(tradeRows.readAll().startsWith("\xEF\xBB\xBF" "TRADENO;TRADESTATUS;"));
    Petrov.Send("firms");
    EXPECT_FALSE(Petrov.WaitFor("firm ", {"code=KOVI", "broker=Y"}).isEmpty());
    EXPECT_TRUE(Petrov.Quit());
    EXPECT_TRUE(Smirnov.Quit());
}

// A refusal ends the call as tsIsCancelled for the caller and tsIsRejected for the callee.
TEST_F(TTwoDealers, ACallRefusedAndACallWithdrawnWhileRinging)
{
    Petrov.Send("call VOLGA first");
    ASSERT_FALSE(Smirnov.WaitFor("incoming ", {"subject=first"}).isEmpty());
    Smirnov.Send("refuse");
    ASSERT_FALSE(Petrov.WaitFor("rejected ").isEmpty());
    ASSERT_FALSE(Petrov.WaitFor("callend ", {"state=tsIsCancelled"}).isEmpty());
    ASSERT_FALSE(Smirnov.WaitFor("callend ", {"state=tsIsRejected"}).isEmpty());

    Smirnov.Mark();
    Petrov.Mark();
    // Withdrawing a ringing call ends it as tsIsRejected on Smirnov's side too, the same state as
    // the refusal above.
    Petrov.Send("call VOLGA second");
    ASSERT_FALSE(Smirnov.WaitFor("incoming ", {"subject=second"}).isEmpty());
    Petrov.Send("end");
    ASSERT_FALSE(Petrov.WaitFor("cancelled ").isEmpty());
    ASSERT_FALSE(Smirnov.WaitFor("cancelled ").isEmpty());
    ASSERT_FALSE(Smirnov.WaitFor("callend ", {"state=tsIsRejected"}).isEmpty());
    // The call was withdrawn, so accepting now gets a "no ringing call" error.
    Smirnov.Send("accept");
    EXPECT_FALSE(Smirnov.WaitFor("error ", {"no ringing call"}).isEmpty());
}

TEST_F(TTwoDealers, TheHardWordKeepsTheSideWithoutItSilentUntilItIsPassed)
{
    // The call has no "--soft", so whoever lacks the word cannot type.
    Answered(QStringLiteral("call VOLGA USD/RUB"));
    Smirnov.Send("word");
    ASSERT_FALSE(Petrov.WaitFor("changed ", {"why=tnReceiveWord"}).isEmpty());
    // Smirnov's hand-over must be acknowledged first, or his "say" could race the word still on
    // its way.
    ASSERT_TRUE(Acknowledged(Smirnov));
    Smirnov.Send("say may I?");
    EXPECT_FALSE(Smirnov.WaitFor("error ", {"the counterparty has the word"}).isEmpty())
        << Smirnov.Lines().join(u'\n').toStdString();
    // Ending from the side with the word puts a final mark in both talks and finishes both.
    Petrov.Send("end");
    ASSERT_FALSE(Smirnov.WaitFor("item ", {"type=titInFinMark"}).isEmpty());
    ASSERT_FALSE(Petrov.WaitFor("item ", {"type=titOutFinMark"}).isEmpty());
    ASSERT_FALSE(Petrov.WaitFor("callend ", {"state=tsIsFinished"}).isEmpty());
    ASSERT_FALSE(Smirnov.WaitFor("callend ", {"state=tsIsFinished"}).isEmpty());
}

// A counterparty's client that breaks the protocol costs an error line, never the session.
TEST_F(TTwoDealers, AProtocolErrorIsPrintedAndTheSessionGoesOn)
{
    Answered();
    // Petrov's client sends a raw message that Smirnov's client does not expect at this point in
    // the call, which gives Smirnov's error line.
    Petrov.Send("send M");
    const QString error = Smirnov.WaitFor("error ", {"class=EKoviChatManagerError"});
    EXPECT_TRUE(error.contains("Unexpected ACK received for Call ID")) << error.toStdString();
    // Both directions are checked afterwards: Smirnov can still send and can still read.
    Smirnov.Send("say still here");
    EXPECT_FALSE(Petrov.WaitFor("item ", {"text=\"still here\""}).isEmpty());
    Petrov.Send("say and you hear me");
    EXPECT_FALSE(Smirnov.WaitFor("item ", {"text=\"and you hear me\""}).isEmpty()) << "his client still reads";
}

TEST(PracticeRobot, AnswersNegotiatesAndConfirms)
{
    TLocalServer server;
    ASSERT_TRUE(server.Start());
    TDealerProcess robot;
    // "--robot-idle 1" shortens the wait before the robot ends a quiet talk, as the second call
    // below relies on.
    ASSERT_TRUE(robot.LogOn(server, "SMIRNOV", "smirnov1", {"--robot", "--robot-idle", "1"}));
    TDealerProcess petrov;
    ASSERT_TRUE(petrov.LogOn(server, "PETROV", "petrov1"));

    petrov.Send("call VOLGA EUR");
    ASSERT_FALSE(petrov.WaitFor("item ", {"type=titInGiveWord", "Hello, VOLGACB here."}).isEmpty())
        << "the robot speaks first";
    // Petrov sells EUR; the robot's copy of the ticket has to read BUY.
    petrov.Send("ticket DEAL=FX SELL_BUY=SELL CURR=EUR SUM1=500000 RATE=101.25");
    petrov.Send("word my terms");
    ASSERT_FALSE(petrov.WaitFor("item ", {"type=titInGiveWord", "Please confirm"}).isEmpty());
    petrov.Send("confirm");
    ASSERT_FALSE(petrov.WaitFor("item ", {"type=titInConfirmFinMark"}).isEmpty());
    ASSERT_FALSE(robot.WaitFor("item ", {"type=titInTicket", "SELL_BUY:->BUY"}).isEmpty());

    // A talk that goes quiet is ended by the robot.
    petrov.Mark();
    // Petrov sends nothing after the greeting, so the robot ends the talk with a final mark.
    petrov.Send("call VOLGA quiet");
    ASSERT_FALSE(petrov.WaitFor("item ", {"type=titInGiveWord"}).isEmpty());
    ASSERT_FALSE(petrov.WaitFor("item ", {"type=titInFinMark"}).isEmpty());
    EXPECT_FALSE(petrov.WaitFor("callend ", {"state=tsIsFinished"}).isEmpty());
}

} // namespace
