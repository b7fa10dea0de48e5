/*
 * Drives each qualifying trade through a timed order life cycle kept in the trade registry.
 * Submit, Withdraw and Resume arm one-shot timers through Schedule, keyed by trade number in
 * fPending, so a trade has at most one pending step and arming a new one cancels the old. When a
 * timer fires, its step runs on a copy of the trade only if the stored status still equals the one
 * the step expects. The copy is then written back with Replace and reported through fChanged, or
 * through fFailed when storing throws. Place arms the match step itself, so a placement leads on
 * to a match or a rejection.
 */
#include "server/order_system.h"

#include "server/trade_ticket.h"

#include <QTimer>

#include <cmath>

namespace {

// An amount in stored form; a two-leg value counts by its first leg. NaN when there is none.
double AmountOf(const QString& ticket)
{
    // Only the first leg counts: a sum of "1000000/2000000" yields 1000000. An unparsable or
    // negative value gives NaN, which callers read as no amount.
    const QString value = TicketValue(ticket, tiSum1).section(u'/', 0, 0).trimmed();
    bool ok = false;
    const double amount = value.toDouble(&ok);
    return ok && amount >= 0 ? amount : std::nan("");
}

} // namespace

TOrderSystem::TOrderSystem(const TOrderSystemConfig& config, TTradeRegistry& trades, TChanged changed, TFailed failed,
                           QObject* parent)
    : QObject(parent), fConfig(config), fTrades(trades), fChanged(std::move(changed)), fFailed(std::move(failed))
{
}

bool TOrderSystem::IsCurrencyBroker(const TFirmConfig& firm, bool testSystem)
{
    return firm.ShortName == (testSystem ? QLatin1String("KOVI") : QLatin1String("KOVI CURR"));
}

bool TOrderSystem::GoesToOrderSystem(const TTradeRegistry::TTrade& trade)
{
    const TDealType dealType = DealTypeFromCode(trade.DealType);
    return trade.Status == TTradeRegistry::kConfirmed && (dealType == dtFX || dealType == dtFXSwap) && trade.CpFirm &&
           trade.User && IsCurrencyBroker(*trade.CpFirm, trade.User->TestSystem);
}

void TOrderSystem::Submit(int tradeNo)
{
    Schedule(tradeNo, fConfig.PlaceDelayMs, [this](TTradeRegistry::TTrade& trade) { Place(trade); },
             TTradeRegistry::kConfirmed);
}

void TOrderSystem::Withdraw(int tradeNo)
{
    const TTradeRegistry::TTrade* found = fTrades.Find(tradeNo);
    if (!found || found->Status != TTradeRegistry::kOrderPlaced)
        return;
    // A copy is changed and stored with Replace; an exception from Replace leaves this method
    // before ScheduleWithdrawn, so no withdrawal step is armed.
    TTradeRegistry::TTrade trade = *found;
    trade.Status = TTradeRegistry::kWithdrawingOrder;
    trade.StatusText = QStringLiteral("Order %1: withdrawal requested").arg(trade.OrderNo);
    fTrades.Replace(trade);
    // Arming the withdrawal replaces the trade's pending match timer in fPending, which cancels
    // the match.
    ScheduleWithdrawn(tradeNo);
}

void TOrderSystem::ScheduleWithdrawn(int tradeNo)
{
    Schedule(tradeNo, fConfig.WithdrawDelayMs, [](TTradeRegistry::TTrade& trade) {
        trade.Status = TTradeRegistry::kOrderWithdrawn;
        trade.StatusText = WithdrawnText(trade.OrderNo);
    }, TTradeRegistry::kWithdrawingOrder);
}

void TOrderSystem::ScheduleMatch(int tradeNo)
{
    Schedule(tradeNo, fConfig.MatchDelayMs, [this](TTradeRegistry::TTrade& placed) { Match(placed); },
             TTradeRegistry::kOrderPlaced);
}

void TOrderSystem::Resume()
{
    // Trades in any other status get no timer.
    for (const auto& [no, trade] : fTrades.All()) {
        if (trade.Status == TTradeRegistry::kConfirmed && GoesToOrderSystem(trade))
            Submit(no);
        else if (trade.Status == TTradeRegistry::kOrderPlaced)
            ScheduleMatch(no);
        else if (trade.Status == TTradeRegistry::kWithdrawingOrder)
            ScheduleWithdrawn(no);
    }
}

void TOrderSystem::Schedule(int tradeNo, int delayMs, std::function<void(TTradeRegistry::TTrade&)> step, char expected)
{
    // A QTimer deleted before it fires never emits timeout, so the trade's previous step never
    // runs.
    if (const auto it = fPending.find(tradeNo); it != fPending.end()) {
        delete it->second;
        fPending.erase(it);
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    fPending.emplace(tradeNo, timer);
    connect(timer, &QTimer::timeout, this, [this, tradeNo, timer, step = std::move(step), expected] {
        // Removed before the step runs, because Place arms the next timer under the same trade
        // number: erasing afterwards would drop that new timer, and the lookup at the start of
        // Schedule would find this running timer and delete it inside its own timeout.
        fPending.erase(tradeNo);
        timer->deleteLater();
        const TTradeRegistry::TTrade* found = fTrades.Find(tradeNo);
        // The trade may have moved on meanwhile; a step only follows the state it was meant for.
        if (!found || found->Status != expected)
            return;
        TTradeRegistry::TTrade trade = *found;
        step(trade);
        try {
            // If storing fails after Place, the match timer Place armed does nothing unless the
            // stored trade has reached kOrderPlaced.
            fTrades.Replace(trade);
        } catch (const EDealingStoreError& e) {
            fFailed(tradeNo, e.Message());
            return;
        }
        fChanged(tradeNo);
    });
    // A negative configured delay runs as zero; even then the step runs from the event loop, after
    // Schedule returns.
    timer->start(std::max(0, delayMs));
}

void TOrderSystem::Place(TTradeRegistry::TTrade& trade)
{
    trade.OrderNo = fTrades.NewOrderNo();
    trade.MatchQty = 0;
    trade.Status = TTradeRegistry::kOrderPlaced;
    trade.StatusText = QStringLiteral("Order %1: %2 lots placed").arg(trade.OrderNo).arg(Lots(trade.Ticket));
    // The match timer fires from the event loop, after the calling timer has stored this placed
    // status, so the kOrderPlaced it expects is there.
    ScheduleMatch(trade.No);
}

void TOrderSystem::Match(TTradeRegistry::TTrade& trade)
{
    const QString reason = RejectionReason(trade.Ticket);
    if (!reason.isEmpty()) {
        trade.Status = TTradeRegistry::kOrderRejected;
        trade.StatusText = QStringLiteral("Order %1 rejected: %2").arg(trade.OrderNo).arg(reason);
        return;
    }
    trade.Status = TTradeRegistry::kMatched;
    trade.MatchQty = Lots(trade.Ticket);
    trade.StatusText = MatchedText(trade.OrderNo, trade.MatchQty);
}

QString TOrderSystem::MatchedText(qint64 orderNo, qint64 lots)
{
    return QStringLiteral("Order %1: %2 lots matched").arg(orderNo).arg(lots);
}

QString TOrderSystem::WithdrawnText(qint64 orderNo)
{
    return QStringLiteral("Order %1: withdrawn").arg(orderNo);
}

QString TOrderSystem::RejectionReason(const QString& ticket) const
{
    const double amount = AmountOf(ticket);
    if (std::isnan(amount))
        return QStringLiteral("the ticket has no amount");
    // With a lot size of 1000000, an amount of 999999 is 0 lots and is rejected here.
    if (Lots(ticket) < 1)
        return QStringLiteral("the amount is less than one lot of %1").arg(fConfig.LotSize, 0, 'f', 0);
    if (fConfig.RejectAmountAbove > 0 && amount > fConfig.RejectAmountAbove)
        return QStringLiteral("the amount %1 exceeds the limit %2")
            .arg(amount, 0, 'f', 2)
            .arg(fConfig.RejectAmountAbove, 0, 'f', 2);
    // A pair such as "eur/usd" becomes EUR and USD; each is checked, and the first one found in
    // RejectCurrencies is named.
    const QStringList currencies = TicketValue(ticket, tiCurrency).toUpper().split(u'/', Qt::SkipEmptyParts);
    for (const QString& currency : currencies) {
        if (fConfig.RejectCurrencies.contains(currency.trimmed()))
            return QStringLiteral("%1 is not traded").arg(currency.trimmed());
    }
    return {};
}

qint64 TOrderSystem::Lots(const QString& ticket) const
{
    const double amount = AmountOf(ticket);
    // Whole lots, rounded down: 2500000 with a lot size of 1000000 gives 2.
    return std::isnan(amount) ? 0 : qint64(std::floor(amount / fConfig.LotSize));
}
