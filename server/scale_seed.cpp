/*
 * Fills a server with made-up finished talks and trades for scale tests. DealerPairs lists ordered
 * dealer pairs from the configuration, and SeedScaleData walks them round-robin. It first opens,
 * fills, confirms and ends each talk in the talk registry. It then adds trades that cycle through
 * fixed status and deal-type lists and name the seeded talks in turn, with SeedTicket building
 * each trade's ticket JSON. When the server has a store, both loops run inside one transaction
 * that is committed only after the last trade is added.
 */
#include "server/scale_seed.h"

#include "server/call_routing.h"
#include "server/dealing_server.h"

#include "ticket/ticket_json.h"

#include <QDateTime>

#include <optional>
#include <utility>
#include <vector>

namespace {

using TPair = std::pair<const TUserConfig*, const TUserConfig*>;

// Every ordered pair of dealers of different firms; of one firm when there is only one.
std::vector<TPair> DealerPairs(const TServerConfig& config)
{
    // Pairs are ordered, so dealers A and B of different firms give both (A,B) and (B,A), and each
    // dealer takes turns as caller; firms are compared through IdKey, so letter case does not
    // matter.
    std::vector<TPair> pairs;
    for (const TUserConfig& a : config.Users)
        for (const TUserConfig& b : config.Users)
            if (&a != &b && IdKey(a.FirmID) != IdKey(b.FirmID))
                pairs.emplace_back(&a, &b);
    // Fallback for a configuration whose dealers all share one firm; with fewer than two users
    // this stays empty too, and SeedScaleData then seeds nothing.
    if (pairs.empty())
        for (const TUserConfig& a : config.Users)
            for (const TUserConfig& b : config.Users)
                if (&a != &b)
                    pairs.emplace_back(&a, &b);
    return pairs;
}

// Varies the ticket with i so consecutive trades differ: odd i sells, even i buys. For example, i
// = 12 gives a buy, sum "4000000.00" (1 + 12 % 9), rate "92.12", and details ending in i % 1000000
// padded to twelve digits.
QString SeedTicket(TDealType dealType, int i)
{
    TTicketValues values;
    values[tiDealType] = DealTypeCodes[dealType].toString();
    values[tiSellBuy] = SellBuyCodes[i % 2 ? sbSell : sbBuy].toString();
    values[tiCurrency] = dealType == dtInerbankLend ? QStringLiteral("RUB") : QStringLiteral("USD/RUB");
    values[tiSum1] = QStringLiteral("%1000000.00").arg(1 + i % 9);
    values[tiRate] = QStringLiteral("92.%1").arg(i % 100, 2, 10, QLatin1Char('0'));
    values[tiDate1] = QDate::currentDate().toString(Qt::ISODate);
    values[tiOurDetails] = QStringLiteral("40702810%1").arg(i % 1000000, 12, 10, QLatin1Char('0'));
    return WriteTicketJson(values);
}

} // namespace

void SeedScaleData(TDealingServer& server, int talks, int trades)
{
    const TServerConfig& config = server.Config();
    const std::vector<TPair> pairs = DealerPairs(config);
    // With no pairs it returns before opening a transaction, so nothing is stored or logged.
    if (pairs.empty())
        return;
    const auto party = [&](const TUserConfig* user) { return TTalkParty{user, config.FindFirm(user->FirmID)}; };
    const qint64 now = ServerNow();
    // One transaction: a seeding that fails leaves nothing of itself behind.
    std::optional<TDealingStore::TTransaction> transaction;
    if (server.Store())
        transaction.emplace(*server.Store());

    std::vector<std::pair<int, TPair>> seededTalks;
    // std::max keeps reserve away from a negative count; the loop then simply does not run.
    seededTalks.reserve(size_t(std::max(0, talks)));
    TTalkRegistry& talkRegistry = server.Talks();
    for (int i = 0; i < talks; ++i) {
        const TPair& pair = pairs[size_t(i) % pairs.size()];
        TTalkOpening opening;
        opening.Caller = party(pair.first);
        opening.Callee = party(pair.second);
        opening.Subject = QStringLiteral("USD/RUB TOM %1").arg(i + 1);
        // Talks are placed 60 apart, ending just before now: with talks = 3, talk 0 is at now -
        // 180 and talk 2 at now - 60. Each talk's entries then follow 5 apart until End at Placed
        // + 30.
        opening.Placed = now - qint64(talks - i) * 60;
        const int no = talkRegistry.Open(opening);
        talkRegistry.Store(no, opening.Placed + 5, false, 'm', QByteArrayLiteral("10 USD/RUB?"));
        talkRegistry.Store(no, opening.Placed + 10, true, 'm', QByteArrayLiteral("92.40/92.45"));
        talkRegistry.Store(no, opening.Placed + 15, false, 'm', QByteArrayLiteral("mine 10"));
        talkRegistry.Store(no, opening.Placed + 20, true, 'c', {});
        talkRegistry.Store(no, opening.Placed + 25, false, 'c', {});
        // Both sides are marked confirmed before the talk is ended.
        talkRegistry.SetConfirmed(no, true, true);
        talkRegistry.SetConfirmed(no, false, true);
        talkRegistry.End(no, opening.Placed + 30);
        seededTalks.emplace_back(no, pair);
    }

    // Statuses and deal types rotate independently: trade i = 7 gets kCancelled (7 % 5 = 2) and
    // dtFXSwap (7 % 3 = 1).
    static constexpr char kStatuses[] = {TTradeRegistry::kExtracted, TTradeRegistry::kConfirmed,
                                         TTradeRegistry::kCancelled, TTradeRegistry::kMatched,
                                         TTradeRegistry::kOrderWithdrawn};
    static constexpr TDealType kDealTypes[] = {dtFX, dtFXSwap, dtInerbankLend};
    const qint64 today = EncodeUnixDateTime(QDate::currentDate().startOfDay());
    for (int i = 0; i < trades; ++i) {
        TTradeRegistry::TTrade trade;
        TPair pair = pairs[size_t(i) % pairs.size()];
        // When talks were seeded, trade i names talk i % talks and takes that talk's pair, so the
        // trade's user and counterparty agree with the talk it points to.
        if (!seededTalks.empty()) {
            const auto& [talkNo, talkPair] = seededTalks[size_t(i) % seededTalks.size()];
            trade.TalkNo = talkNo;
            pair = talkPair;
        }
        trade.User = pair.first;
        trade.Firm = config.FindFirm(pair.first->FirmID);
        trade.CpUser = pair.second;
        trade.CpFirm = config.FindFirm(pair.second->FirmID);
        trade.TradeDate = today;
        // Entry times rise by one per trade, the last trade getting now - 1.
        trade.EntryDate = now - qint64(trades - i);
        trade.Status = kStatuses[i % std::size(kStatuses)];
        const TDealType dealType = kDealTypes[i % std::size(kDealTypes)];
        trade.DealType = DealTypeCodes[dealType].toString();
        trade.Ticket = SeedTicket(dealType, i);
        // Only matched and withdrawn trades get an order number; matched ones take their quantity
        // from the ticket's lot count, and withdrawn ones keep 0.
        if (trade.Status == TTradeRegistry::kMatched || trade.Status == TTradeRegistry::kOrderWithdrawn) {
            trade.OrderNo = server.Trades().NewOrderNo();
            trade.MatchQty = trade.Status == TTradeRegistry::kMatched ? server.Orders().Lots(trade.Ticket) : 0;
            trade.StatusText = trade.Status == TTradeRegistry::kMatched ? TOrderSystem::MatchedText(trade.OrderNo, trade.MatchQty)
                                                                        : TOrderSystem::WithdrawnText(trade.OrderNo);
        }
        server.Trades().Add(std::move(trade));
    }
    // If any Open, Store or Add above throws, this point is never reached, and the transaction
    // object is destroyed without Commit.
    if (transaction)
        transaction->Commit();
    // The counts are clamped at 0 so the log shows what was seeded when a negative count was
    // passed.
    server.LogEvent(QStringLiteral("seeded talks=%1 trades=%2 talk-seq=%3 trade-seq=%4")
                        .arg(std::max(0, talks))
                        .arg(std::max(0, trades))
                        .arg(talkRegistry.SeqNum())
                        .arg(server.Trades().SeqNum()));
}
