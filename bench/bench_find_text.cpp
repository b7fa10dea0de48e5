// A find-text keystroke over the tickets view of 100,000 trades: the filter applied and the shown
// grid repainted, against a bare QSortFilterProxyModel filtering the same rows on every column
// (case ignored) in the same kind of shown grid. The target is 50 ms a keystroke.
#include "diag/startup.h"

#include "core/trade.h"
#include "protocol/data_bodies_trades.h"
#include "ticket/ticket.h"
#include "ui/trades_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kTrades = 100000;

std::vector<std::unique_ptr<TKoviChatTrade>> MakeTrades()
{
    // Firms cycle with i % 6, so "VOLGACB" is the firm in every row whose i is divisible by 6. The
    // other fields cycle on their own periods.
    const QStringList firms = {"VOLGACB", "SEVTORG", "URINVEST", "KOVI", "ALFACAP", "BALTIKA"};
    const QStringList users = {"Petrov", "Smirnov", "Ivanova", "Kuznetsov", "Popova"};
    std::vector<std::unique_ptr<TKoviChatTrade>> trades;
    trades.reserve(kTrades);
    for (int i = 1; i <= kTrades; ++i) {
        auto trade = std::make_unique<TKoviChatTrade>();
        TCMTradeTable record;
        record.TradeNo = i;
        record.Status = TradeStatusLetter(TKoviTradeStatus(1 + i % 8));
        record.UserName = users[i % users.size()];
        record.CpUserName = users[(i / 5) % users.size()];
        record.CpFirmShort = firms[i % firms.size()];
        // Dates spread over 300 days, day i % 300 after the first of January.
        record.TradeDate = QDateTime(QDate(2026, 1, 1).addDays(i % 300), QTime());
        record.EntryDate = record.TradeDate;
        trade->SetFromRecord(record, nullptr, nullptr);
        trade->SetTradeNo(i);
        trade->SetTalk(i, nullptr);
        TKoviChatTicket* ticket = trade->Ticket();
        ticket->SetDealType(dtFX);
        ticket->SetSellBuy(i % 2 ? sbBuy : sbSell);
        // The currency is EUR when i is divisible by 3, and USD otherwise.
        ticket->SetItemValue(tiCurrency, i % 3 ? QStringLiteral("USD") : QStringLiteral("EUR"));
        // For example, i = 7 gives 100000 × 8 = 800000.
        ticket->SetItemValue(tiSum1, QString::number(100000 * (1 + i % 50)));
        // The fraction is not padded: i = 5 gives "92.5".
        ticket->SetItemValue(tiRate, QStringLiteral("92.%1").arg(i % 100));
        trade->SetHasTicket(true);
        trades.push_back(std::move(trade));
    }
    return trades;
}

// Each keystroke's time: filter, then a repaint of the shown grid.
std::vector<double> Type(const QStringList& texts, QTableView& view, const std::function<void(const QString&)>& apply)
{
    std::vector<double> ms;
    for (const QString& text : texts) {
        QElapsedTimer t;
        t.start();
        apply(text);
        // repaint paints at once rather than scheduling an update, so the time includes drawing
        // the shown rows.
        view.viewport()->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    // Without a set platform the offscreen one is used, so the bench runs with no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    const auto trades = MakeTrades();
    // Types "volga" one letter at a time, then deletes it back to empty: ten keystrokes that first
    // narrow and then widen the filter.
    const QStringList keystrokes = {"v", "vo", "vol", "volg", "volga", "volg", "vol", "vo", "v", ""};

    TTradesView ours;
    // The rows are loaded inside one batch, before the view is shown.
    ours.TradesModel()->BeginBatch();
    for (const auto& trade : trades)
        ours.TradesModel()->RefreshTrade(trade.get());
    ours.TradesModel()->EndBatch();
    ours.resize(1200, 700);
    ours.show();
    // The view is shown and laid out before any keystroke is timed.
    QApplication::processEvents();
    // Searched as in the window: every column a dealer can show (the view's own choice).
    // The searched texts are built at idle time after the rows arrive, before the dealer types.
    QElapsedTimer prefill;
    prefill.start();
    // The search cache is filled while the loop is idle. Its time is reported on its own and is
    // not counted in any keystroke.
    while (!ours.Proxy()->SearchCacheReady())
        QApplication::processEvents();
    const double prefillMs = double(prefill.nsecsElapsed()) / 1e6;
    const std::vector<double> ourMs = Type(keystrokes, *ours.View(), [&](const QString& text) {
        ours.Proxy()->SetFindText(text);
        ours.Proxy()->ApplyFindText();
    });

    // A separate model gives the bare proxy the same rows without sharing the view's state.
    TTradesModel bareModel;
    bareModel.BeginBatch();
    for (const auto& trade : trades)
        bareModel.RefreshTrade(trade.get());
    bareModel.EndBatch();
    QSortFilterProxyModel bare;
    bare.setSourceModel(&bareModel);
    // A key column of -1 makes the filter match the text in any column.
    bare.setFilterKeyColumn(-1);
    bare.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QTableView bareView;
    bareView.setModel(&bare);
    bareView.resize(1200, 700);
    bareView.show();
    QApplication::processEvents();
    // A fixed string is matched literally, not as a pattern.
    const std::vector<double> bareMs =
        Type(keystrokes, bareView, [&](const QString& text) { bare.setFilterFixedString(text); });

    // The keystroke list is never empty, so v.size() is never 0 here.
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return sum / double(v.size());
    };
    // The target is judged on the slowest keystroke, not on the mean.
    const double ourWorst = *std::max_element(ourMs.begin(), ourMs.end());
    const double bareWorst = *std::max_element(bareMs.begin(), bareMs.end());
    std::printf("find text over %d ticket rows: keystroke mean %.1f ms, worst %.1f ms (target <= 50): %s\n", kTrades,
                mean(ourMs), ourWorst, ourWorst <= 50 ? "met" : "MISSED");
    std::printf("        bare QSortFilterProxyModel, all columns: mean %.1f ms, worst %.1f ms; ratio of means %.2f\n",
                mean(bareMs), bareWorst, mean(ourMs) / mean(bareMs));
    std::printf("        each keystroke (\"v\" .. \"volga\" .. \"\"):");
    for (double ms : ourMs)
        std::printf(" %.0f", ms);
    std::printf(" ms\n");
    std::printf("        the searched texts were built at idle time in %.0f ms, in slices\n", prefillMs);
    return 0;
}
