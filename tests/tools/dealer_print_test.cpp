// Printouts from the headless dealer: a deal negotiated with the practice robot of the currency
// broker, its trades followed through every order status and printed as text at each, compared
// with the expected printouts; and PDF files read back with poppler's tools.
#include "tools/dealer_process.h"

#include "server/server_config.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Order-system steps slow enough to print between them, quick enough for a test.
TServerConfig SteppedOrderSystem()
{
    // The rejection limit of 5000000 sits between the 1000000 and 2000000 deals that must pass and
    // the 9000000 deal that must be rejected.
    TServerConfig config = TServerConfig::FromFile(QStringLiteral(KOVI_SERVER_SAMPLE_CONFIG));
    config.OrderSystem.PlaceDelayMs = 300;
    config.OrderSystem.MatchDelayMs = 1500;
    config.OrderSystem.WithdrawDelayMs = 1000;
    config.OrderSystem.RejectAmountAbove = 5000000;
    return config;
}

// An unreadable file gives an empty string, so the line comparison reports every expected line as
// differing instead of stopping the test.
QString ReadText(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What changes from run to run: times, dates, talk, trade and order numbers, the printing user.
QString Masked(QString text)
{
    // The rules run in order, and the last one depends on the first: "Printed by PETROV at
    // 12:34:56" becomes "...at hh:mm:ss" and then "Printed by USER hh:mm:ss", the group capturing
    // the masked time. The list is static, so the patterns compile once.
    static const QList<std::pair<QRegularExpression, QString>> rules = {
        {QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")), QStringLiteral("hh:mm:ss")},
        {QRegularExpression(QStringLiteral("\\d\\d(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)\\d{4}")),
         QStringLiteral("DDMMMYYYY")},
        {QRegularExpression(QStringLiteral("ZU\\d{10}")), QStringLiteral("ZU##########")},
        {QRegularExpression(QStringLiteral("ticket \\d+$"), QRegularExpression::MultilineOption),
         QStringLiteral("ticket #")},
        {QRegularExpression(QStringLiteral("[Oo]rder \\d+")), QStringLiteral("order #")},
        {QRegularExpression(QStringLiteral("Printed by .* (hh:mm:ss)")), QStringLiteral("Printed by USER \\1")},
    };
    for (const auto& [pattern, replacement] : rules)
        text.replace(pattern, replacement);
    return text;
}

void CompareWithExpected(const QString& printed, const QString& name)
{
    const QString path = QStringLiteral(KOVI_PRINT_DATA_DIR "/") + name;
    const QString actual = Masked(printed);
    // With KOVI_WRITE_EXPECTED set, the masked printout overwrites the expected file before the
    // comparison, which then matches itself.
    if (qEnvironmentVariableIsSet("KOVI_WRITE_EXPECTED")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
    }
    const QStringList expected = ReadText(path).split(u'\n');
    const QStringList lines = actual.split(u'\n');
    // Runs to the longer of the two texts; value() gives an empty line past either end, so a
    // missing or extra line fails with its 1-based number.
    for (qsizetype i = 0; i < qMax(expected.size(), lines.size()); ++i)
        EXPECT_EQ(lines.value(i).toStdString(), expected.value(i).toStdString()) << name.toStdString() << " line " << i + 1;
}

// Empty output when the tool fails to start, runs past 30 s or exits non-zero, so the contains
// checks on it fail.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Members are built in order, so the server exists before either dealer logs on, and the dealers
// are destroyed, and killed if still running, before the server. The broker runs with --robot as
// the other side of Petrov's talks.
struct TBrokerDeals : testing::Test {
    TLocalServer Server{SteppedOrderSystem()};
    TDealerProcess Broker;
    TDealerProcess Petrov;
    QTemporaryDir Dir;

    void SetUp() override
    {
        // Amounts print in the locale's number format: the expected printouts are American.
        qputenv("LC_ALL", QByteArray("en_US.UTF-8"));
        ASSERT_TRUE(Server.Start());
        ASSERT_TRUE(Broker.LogOn(Server, "BROKER", "broker1", {"--robot"}));
        ASSERT_TRUE(Petrov.LogOn(Server, "PETROV", "petrov1"));
    }

    // A deal confirmed with the robot and captured; the trade's number.
    QString Deal(const QString& subject, const QString& amount)
    {
        // The mark keeps earlier talks' lines from satisfying these waits. Any step that times out
        // returns an empty number. The result is the word after "addr=" in the captured line, e.g.
        // "captured addr=17 x" gives "17".
        Petrov.Mark();
        Petrov.Send("call KOVI " + subject);
        if (Petrov.WaitFor("item ", {"type=titInGiveWord", "Hello"}).isEmpty())
            return QString();
        Petrov.Send("ticket DEAL=FX SELL_BUY=BUY CURR=USD/RUB SUM1=" + amount +
                    " SUM1CC=92500000 RATE=92.5 DATE1=2026-12-14 THEIR_DETAILS=40702810500000004321");
        Petrov.Send("comment call back on Monday");
        Petrov.Send("word my terms");
        if (Petrov.WaitFor("item ", {"type=titInGiveWord", "Please confirm"}).isEmpty())
            return QString();
        Petrov.Send("confirm done");
        if (Petrov.WaitFor("callend ", {"state=tsIsFinished"}).isEmpty())
            return QString();
        Petrov.Send("capture");
        const QString captured = Petrov.WaitFor("captured ");
        return captured.section(QStringLiteral("addr="), 1).section(u' ', 0, 0);
    }

    // Whether the trade has reached the status, seen in every line since the start.
    bool Reached(const QString& no, const char* status)
    {
        // The trailing space stops "no=1 " from matching a line for trade 12.
        const QString number = "no=" + no + u' ';
        for (int attempt = 0; attempt < 200; ++attempt) {
            // Scans every line since start, so a status passed while an earlier print ran still
            // counts. Otherwise it waits up to 50 ms for a new change, about 200 times.
            for (const QString& line : Petrov.Matching("trade-changed "))
                if (line.contains(number) && line.contains(QString::fromLatin1(status)))
                    return true;
            Petrov.Mark();
            Petrov.WaitFor("trade-changed ", {}, 50);
        }
        return false;
    }

    // The trade printed as text the moment it reached the status.
    QString PrintAt(const QString& no, const char* status)
    {
        if (!Reached(no, status))
            return QString();
        // Named from trade and status, e.g. "17status=Matched.txt", so each status writes its own
        // file.
        const QString file = Dir.filePath(no + QString::fromLatin1(status) + ".txt");
        Petrov.Mark();
        Petrov.Send("print-trade --text " + no + " " + file);
        return Petrov.WaitFor("printed ", {"format=text"}).isEmpty() ? QString() : ReadText(file);
    }
};

TEST_F(TBrokerDeals, ATalkAndItsTradesPrintInEveryOrderStatus)
{
    const QString matched = Deal("USD/RUB", "1000000");
    ASSERT_FALSE(matched.isEmpty());
    const QString talkFile = Dir.filePath("talk.txt");
    Petrov.Mark();
    Petrov.Send("print --text " + talkFile);
    ASSERT_FALSE(Petrov.WaitFor("printed ", {"objects=1"}).isEmpty());
    CompareWithExpected(ReadText(talkFile), "talk.txt");
    CompareWithExpected(PrintAt(matched, "status=Confirmed"), "trade_confirmed.txt");
    CompareWithExpected(PrintAt(matched, "status=OrderPlaced"), "trade_placed.txt");
    CompareWithExpected(PrintAt(matched, "status=Matched"), "trade_matched.txt");

    const QString withdrawn = Deal("withdraw", "2000000");
    ASSERT_FALSE(withdrawn.isEmpty());
    // This print only gates the cancel, making sure the order is placed before it is withdrawn.
    ASSERT_FALSE(PrintAt(withdrawn, "status=OrderPlaced").isEmpty());
    Petrov.Send("cancel " + withdrawn);
    CompareWithExpected(PrintAt(withdrawn, "status=WithdrawingOrder"), "trade_withdrawing.txt");
    CompareWithExpected(PrintAt(withdrawn, "status=OrderWithdrawn"), "trade_withdrawn.txt");

    const QString rejected = Deal("too much", "9000000");
    ASSERT_FALSE(rejected.isEmpty());
    CompareWithExpected(PrintAt(rejected, "status=OrderRejected"), "trade_rejected.txt");

    // Two trades in one PDF: a page each, the frames whole, the page-break marker left out.
    const QString pdf = Dir.filePath("two.pdf");
    Petrov.Mark();
    Petrov.Send("print-trade --with-talk " + matched + " " + rejected + " " + pdf);
    ASSERT_FALSE(Petrov.WaitFor("printed ", {"format=pdf", "objects=2"}).isEmpty());
    const QString info = RunTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    const QString layout = RunTool("pdftotext", {"-layout", pdf, "-"});
    EXPECT_FALSE(layout.contains("Page Break"));
    const QStringList pages = layout.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("QURO Matched: ")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("QURO Order Rejected: ")) << pages[1].toStdString();
    // Border lines must be '+', 78 dashes and '+'; body lines must end in '|' and be at least 78
    // wide.
    int frames = 0;
    for (const QString& line : layout.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(u'|') && !trimmed.startsWith(u'+'))
            continue;
        ++frames;
        // The text extraction may merge a double blank inside a frame, never move its border.
        if (trimmed.startsWith(u'+'))
            EXPECT_EQ(trimmed, u'+' + QString(78, u'-') + u'+');
        else
            EXPECT_TRUE(trimmed.endsWith(u'|') && trimmed.size() >= 78) << trimmed.toStdString();
    }
    // At least 40 frame lines across the two pages, 20 per trade on average.
    EXPECT_GE(frames, 2 * 20);
}

TEST_F(TBrokerDeals, APrintoutThatCannotBeWrittenIsAnErrorAndLeavesNoFile)
{
    // Sent before any deal exists, so trade 1 cannot be found.
    Petrov.Send("print-trade 1 /tmp/whatever.pdf");
    EXPECT_FALSE(Petrov.WaitFor("error ", {"no trade 1"}).isEmpty());
    const QString deal = Deal("USD/RUB", "1000000");
    ASSERT_FALSE(deal.isEmpty());
    // A folder where the file should be: refused whoever runs the test.
    const QString folder = Dir.filePath("folder.pdf");
    ASSERT_TRUE(QDir().mkpath(folder));
    Petrov.Send("print " + folder);
    EXPECT_FALSE(Petrov.WaitFor("error ", {"folder.pdf"}).isEmpty());
    Petrov.Send("print --text " + Dir.filePath("missing/talk.txt"));
    EXPECT_FALSE(Petrov.WaitFor("error ", {"cannot write"}).isEmpty());
    // The failed write must not leave a file or directory behind.
    EXPECT_FALSE(QFile::exists(Dir.filePath("missing/talk.txt")));
    const QString pdf = Dir.filePath("talk.pdf");
    // A good print still succeeds after the refused ones.
    Petrov.Send("print " + pdf);
    ASSERT_FALSE(Petrov.WaitFor("printed ", {"format=pdf"}).isEmpty());
    EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains("Pages:"));
}

} // namespace
