// Trades between two firms through the local server: each firm lists the trades it captured, with
// its own ticket, and the exchange order of a deal with the currency broker, matched or withdrawn.
#include "core/two_firms_fixture.h"
#include "server/server_config.h"
#include "ticket/ticket.h"

namespace {

std::unique_ptr<TKoviChatTicket> FxTicket(TSellBuy side, const QString& amount)
{
    auto ticket = std::make_unique<TKoviChatTicket>(false);
    ticket->SetDealType(dtFX);
    ticket->SetSellBuy(side);
    ticket->SetItemValue(tiCurrency, "USD");
    ticket->SetItemValue(tiSum1, amount);
    ticket->SetItemValue(tiRate, "92.5");
    return ticket;
}

// Captures a trade and waits for the server's answer; the trade number it was given.
int32_t Capture(TKoviChatManager& manager, const TKoviChatTicket& ticket, const QString& cpFirm, const QString& cpUser)
{
    TKoviChatCounterparty cp;
    cp.FirmID = cpFirm;
    cp.UserID = cpUser;
    int32_t tradeNo = -1;
    QString error;
    manager.SendTrade(&ticket, 0, QDateTime::currentDateTime(), cp, trConfirmed, 0,
                      [&](const TKoviChatFrame* frame, const EKoviChatManagerError* e) {
                          tradeNo = frame ? frame->Header.Address : 0;
                          error = e ? e->Message() : QString();
                      });
    EXPECT_TRUE(PumpUntil([&] { return tradeNo >= 0; }, 5000));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return tradeNo;
}

bool HasTicketOf(const TKoviChatManager& manager, int32_t tradeNo)
{
    const TKoviChatTrade* trade = manager.FindTrade(tradeNo);
    return trade && trade->HasTicket();
}

TEST_F(TTwoFirms, EachFirmListsTheTradeItCaptured)
{
    const auto ticket = FxTicket(sbBuy, "1000000");
    const int32_t no = Capture(Petrov.Manager, *ticket, "VOLGA", "SMIRNOV");
    ASSERT_GT(no, 0);
    ASSERT_TRUE(PumpUntil([&] { return HasTicketOf(Petrov.Manager, no); }, 5000));
    const TKoviChatTrade* mine = Petrov.Manager.FindTrade(no);
    EXPECT_EQ(mine->Status(), trConfirmed);
    EXPECT_EQ(mine->DealType(), dtFX);
    EXPECT_EQ(mine->UserID(), "PETROV");
    EXPECT_EQ(mine->CpFirm(), Petrov.Manager.FindFirm("VOLGA"));
    EXPECT_EQ(mine->Ticket()->SellBuy(), sbBuy);
    EXPECT_EQ(mine->Ticket()->ItemValue(tiRate), "92.5");

    // The counterparty captures its own side of the deal, as a trade of its own.
    const auto theirTicket = FxTicket(sbSell, "1000000");
    const int32_t theirNo = Capture(Smirnov.Manager, *theirTicket, "SEVB", "PETROV");
    ASSERT_GT(theirNo, 0);
    EXPECT_NE(theirNo, no);
    ASSERT_TRUE(PumpUntil([&] { return HasTicketOf(Smirnov.Manager, theirNo); }, 5000));
    const TKoviChatTrade* theirs = Smirnov.Manager.FindTrade(theirNo);
    EXPECT_EQ(theirs->UserID(), "SMIRNOV");
    EXPECT_EQ(theirs->CpFirm(), Smirnov.Manager.FindFirm("SEVB"));
    EXPECT_EQ(theirs->Ticket()->SellBuy(), sbSell);
    EXPECT_EQ(Smirnov.Manager.FindTrade(no), nullptr) << "Petrov's trade is Severny's alone";
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Petrov.Manager.FindTrade(theirNo), nullptr);
}

TServerConfig QuickOrderSystem()
{
    TServerConfig config = TServerConfig::FromFile(QStringLiteral(KOVI_SERVER_SAMPLE_CONFIG));
    // Each step waits long enough for the dealer to fetch the trade in between, even on a loaded
    // machine: a step that follows the one before within milliseconds is seen only as the later one.
    config.OrderSystem.PlaceDelayMs = 10;
    config.OrderSystem.MatchDelayMs = 1500;
    // The client reports a trade's change when its body is back; under a sanitizer on a loaded
    // machine that has taken over a second.
    config.OrderSystem.WithdrawDelayMs = 3000;
    return config;
}

TEST(BrokerOrders, ABrokerDealIsMatchedAndACancelledOneWithdrawn)
{
    TLocalServer server(QuickOrderSystem());
    ASSERT_TRUE(server.Start());
    TDealer petrov;
    ASSERT_TRUE(petrov.LogOn(server, "PETROV", "petrov1"));
    std::map<int32_t, std::vector<TKoviTradeStatus>> seen;
    petrov.Manager.OnTradeChanged = [&](TKoviChatManager*, TKoviChatTrade* t) {
        auto& statuses = seen[t->TradeNo()];
        if (statuses.empty() || statuses.back() != t->Status())
            statuses.push_back(t->Status());
    };

    const auto ticket = FxTicket(sbBuy, "2000000");
    const int32_t matched = Capture(petrov.Manager, *ticket, "KOVI", "BROKER");
    ASSERT_TRUE(PumpUntil([&] { return seen[matched].size() >= 3; }, 5000));
    EXPECT_EQ(seen[matched], (std::vector<TKoviTradeStatus>{trConfirmed, trOrderPlaced, trMatched}));
    const TKoviChatTrade* trade = petrov.Manager.FindTrade(matched);
    EXPECT_GT(trade->OrderNo(), 0);
    EXPECT_EQ(trade->MatchQty(), 2000);
    EXPECT_FALSE(trade->StatusText().isEmpty());

    const int32_t cancelled = Capture(petrov.Manager, *ticket, "KOVI", "BROKER");
    ASSERT_TRUE(PumpUntil([&] { return !seen[cancelled].empty() && seen[cancelled].back() == trOrderPlaced; }, 5000));
    QString cancelError = "pending";
    petrov.Manager.CancelTrade(cancelled, [&](const TKoviChatFrame*, const EKoviChatManagerError* e) {
        cancelError = e ? e->Message() : QString();
    });
    ASSERT_TRUE(PumpUntil([&] { return seen[cancelled].back() == trOrderWithdrawn; }, 10000));
    EXPECT_TRUE(cancelError.isEmpty()) << cancelError.toStdString();
    EXPECT_EQ(seen[cancelled], (std::vector<TKoviTradeStatus>{trConfirmed, trOrderPlaced, trWithdrawingOrder,
                                                              trOrderWithdrawn}));
    PumpUntil([] { return false; }, 1800); // past the time the match was due
    EXPECT_EQ(petrov.Manager.FindTrade(cancelled)->Status(), trOrderWithdrawn) << "the pending match is void";
}

} // namespace
