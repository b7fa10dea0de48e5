#pragma once
// The exchange's order system as this server plays it. A confirmed FX or FX swap deal with the
// currency broker becomes an order: after a while it is placed (order number), then matched
// (quantity in lots) or rejected by the configured rule; a withdrawal request moves a placed
// order through "withdrawing" to "withdrawn". Each step changes the trade and reports it, so the
// server pushes it to both firms. Delays come from the configuration.

#include "server/server_config.h"
#include "server/trade_registry.h"

#include <QObject>

#include <functional>
#include <map>

class QTimer;

class TOrderSystem : public QObject {
    Q_OBJECT
public:
    using TChanged = std::function<void(int tradeNo)>;
    // A step that could not be stored: the trade stays as it was (a restart takes the order up again).
    using TFailed = std::function<void(int tradeNo, const QString& reason)>;

    TOrderSystem(const TOrderSystemConfig& config, TTradeRegistry& trades, TChanged changed, TFailed failed,
                 QObject* parent = nullptr);

    // The broker's short name is "KOVI" on a test system and "KOVI CURR" on production, exactly.
    static bool IsCurrencyBroker(const TFirmConfig& firm, bool testSystem);
    // A confirmed FX or FX swap trade with the broker as counterparty, as its capturer's system
    // (test or production) names the broker.
    static bool GoesToOrderSystem(const TTradeRegistry::TTrade& trade);

    // Starts the order of a trade that GoesToOrderSystem.
    void Submit(int tradeNo);
    // Asks to withdraw a placed order; the match it waited for is off. The caller reports the
    // change (after its reply). Throws EDealingStoreError, changing nothing, when the request
    // cannot be stored.
    void Withdraw(int tradeNo);
    // Takes up the orders a stopped server left on their way: confirmed but not yet placed,
    // placed but not yet matched, being withdrawn.
    void Resume();

    // Why the exchange rejects this ticket's order; empty when it matches.
    QString RejectionReason(const QString& ticket) const;
    // The ticket's amount in lots; 0 when it has none.
    qint64 Lots(const QString& ticket) const;

    // The status texts of the order's end states; seeded trades carry them too.
    static QString MatchedText(qint64 orderNo, qint64 lots);
    static QString WithdrawnText(qint64 orderNo);

private:
    // Runs `step` on a copy of the trade after `delayMs` if the trade is still `expected`, and
    // stores the result.
    void Schedule(int tradeNo, int delayMs, std::function<void(TTradeRegistry::TTrade&)> step, char expected);
    void ScheduleMatch(int tradeNo);
    void ScheduleWithdrawn(int tradeNo);
    void Place(TTradeRegistry::TTrade& trade);
    void Match(TTradeRegistry::TTrade& trade);

    const TOrderSystemConfig& fConfig;
    TTradeRegistry& fTrades;
    TChanged fChanged;
    TFailed fFailed;
    std::map<int, QTimer*> fPending; // the next step of each trade's order, by trade number
};
