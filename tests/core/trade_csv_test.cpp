// A trade's CSV rows against a small expected file: one trade of a talk with its transcript, one
// that came from no talk (empty call cells), numbers and status words never quoted.
#include "core/talk_fixture.h"
#include "core/trade.h"
#include "protocol/data_bodies_trades.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both trades are built from this one row, so they differ only in trade number and status letter.
// Its status text holds double quotes and a colon, so the written CSV has to carry a text cell
// that needs quoting.
TCMTradeTable Record(int tradeNo, char status)
{
    TCMTradeTable r;
    r.TradeNo = tradeNo;
    r.UserID = "PETROV";
    r.UserName = "Petrov Ivan";
    r.UserEMail = "petrov@sevtorg.example";
    // The trade date is a bare midnight day, and the check on the second trade's row expects it
    // written as the quoted cell "14.12.2026".
    r.TradeDate = QDateTime(QDate(2026, 12, 14), QTime(0, 0));
    r.EntryDate = QDateTime(QDate(2026, 12, 14), QTime(10, 16, 41));
    r.CpFirmShort = "VOLGACB";
    r.CpFirmName = "Volga Credit Bank";
    r.Status = status;
    r.DealType = "FX";
    r.StatusText = "Order 77: matched 1000 \"lots\"";
    return r;
}

// Reads a file from the test data folder; if the file cannot be opened, this records a failure and
// returns empty bytes, so the later comparison fails as well.
QByteArray Expected(const char* name)
{
    QFile file(QStringLiteral(KOVI_CORE_TEST_DATA) + QString::fromLatin1(name));
    // This is EXPECT rather than ASSERT because gtest's fatal assertions can only be used in
    // functions that return void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TEST(TradeCsv, RowsOfATradeWithItsTalkAndOfOneWithout)
{
    TTalkFixture f;
    auto talk = f.Talk();
    // ID 123 is the one passed to SetTalk below, which ties the matched trade to this talk and its
    // transcript.
    talk->SetTalkID(123);
    talk->SetSubject("USD/RUB");
    talk->AddTalkItem("1 mio USD please", titOutText, QDateTime(QDate(2026, 12, 14), QTime(10, 15, 2)));
    talk->AddTalkItem("done", titInConfirmation, QDateTime(QDate(2026, 12, 14), QTime(10, 16, 40)));

    TKoviChatTrade matched;
    matched.SetTradeNo(17);
    matched.SetFromRecord(Record(17, 'M'), nullptr, nullptr);
    matched.SetTalk(123, talk.get());
    matched.Ticket()->SetAsJson(R"({"DEAL":"FX","SELL_BUY":"BUY","CURR":"USD","SUM1":"1000000","RATE":"92.5"})");

    TKoviChatTrade alone;
    alone.SetTradeNo(18);
    // With status letter 'w', the check below expects the status cell to read WithdrawingOrder,
    // written without quotes.
    alone.SetFromRecord(Record(18, 'w'), nullptr, nullptr);

    QStringList lines;
    // The first flag is true for the first trade and false for the second. Together the two calls
    // must give exactly three lines, and the last of them is the row of the trade without a talk.
    matched.SaveToCSV(lines, true, true, TTalkDisplayOptions{tdoTimeStamps});
    alone.SaveToCSV(lines, false, true, TTalkDisplayOptions{tdoTimeStamps});
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith("18;WithdrawingOrder;\"14.12.2026\";")) << lines[2].toStdString();
    // Four separators in a row mean the call cells of a trade with no talk are written empty.
    EXPECT_TRUE(lines[2].contains(";;;;")) << "no talk: empty call cells";

    // The temporary directory and the CSV inside it are removed when the directory object goes out
    // of scope.
    QTemporaryDir dir;
    const QString name = dir.filePath("trades.csv");
    // This overload writes to a file. The result is compared byte for byte with the expected file,
    // line ends included.
    matched.SaveToCSV(name, true, true, TTalkDisplayOptions{tdoTimeStamps});
    QFile written(name);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), Expected("matched_trade.csv"));
}

} // namespace
