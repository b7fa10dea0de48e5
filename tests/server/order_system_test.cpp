// The exchange's order system as the local server plays it: a confirmed deal with the currency
// broker becomes an order that is placed and then matched or rejected, and a withdrawal request
// takes a placed order to withdrawn, every step pushed to the capturing firm. The order is that
// firm's: the broker's dealers neither list it nor withdraw it.

#include "trades_fixture.h"

#include "server/order_system.h"

namespace {

// The capturing dealer and his colleague at ALFA, the broker's dealer at KOVI.
struct TBrokerDesk {
    // The three clients of one desk. LogOnDesk logs them on in field order, and the withdrawal
    // test's final event names the colleague's connection as 2, which matches her being logged on
    // second.
    TTestClient Ivanov, Petrova, Broker;
};

} // namespace

// Each case builds a bare trade with only the four fields the rule reads. The table shows that an
// order is made only for status 'F' with deal type FX or FXSWAP, when the counterparty firm is
// exactly "KOVI" for a test-system dealer or exactly "KOVI CURR" for a production dealer.
TEST(OrderSystem, TheBrokerIsNamedAsTheCapturersSystemNamesIt)
{
    const TFirmConfig kovi{QStringLiteral("K1"), QStringLiteral("Broker"), QStringLiteral("KOVI")};
    const TFirmConfig koviCurr{QStringLiteral("K2"), QStringLiteral("Broker"), QStringLiteral("KOVI CURR")};
    const TFirmConfig lowerCase{QStringLiteral("K3"), QStringLiteral("Broker"), QStringLiteral("kovi")};
    // Only testDealer is marked as a test-system user; productionDealer keeps the default.
    TUserConfig testDealer, productionDealer;
    testDealer.TestSystem = true;
    struct TCase {
        const char* Name;
        const TUserConfig* User;
        const TFirmConfig* CpFirm;
        const char* DealType;
        char Status;
        bool Order;
    };
    const TCase cases[] = {
        {"test system, KOVI", &testDealer, &kovi, "FX", 'F', true},
        {"test system, FX swap", &testDealer, &kovi, "FXSWAP", 'F', true},
        {"test system, KOVI CURR", &testDealer, &koviCurr, "FX", 'F', false},
        {"production, KOVI CURR", &productionDealer, &koviCurr, "FX", 'F', true},
        {"production, KOVI", &productionDealer, &kovi, "FX", 'F', false},
        {"letter case counts", &testDealer, &lowerCase, "FX", 'F', false},
        {"an interbank loan", &testDealer, &kovi, "IBL", 'F', false},
        {"extracted", &testDealer, &kovi, "FX", 'E', false},
        {"cancelled", &testDealer, &kovi, "FX", 'C', false},
    };
    // SCOPED_TRACE puts the case name on any failure inside this iteration.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The trade holds pointers into the local configs above, so it must not outlive this
        // scope.
        TTradeRegistry::TTrade trade;
        trade.User = c.User;
        trade.CpFirm = c.CpFirm;
        trade.DealType = QString::fromLatin1(c.DealType);
        trade.Status = c.Status;
        EXPECT_EQ(TOrderSystem::GoesToOrderSystem(trade), c.Order);
    }
}

class OrdersTest : public TradesTest {
protected:
    // A fatal failure here returns only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    void LogOnDesk(TBrokerDesk& desk)
    {
        ASSERT_NO_FATAL_FAILURE(LogOn(desk.Ivanov, QStringLiteral("IVANOV")));
        ASSERT_NO_FATAL_FAILURE(LogOn(desk.Petrova, QStringLiteral("PETROVA")));
        ASSERT_NO_FATAL_FAILURE(LogOn(desk.Broker, QStringLiteral("BROKER")));
    }

    // Every dealer of the capturing firm gets the same step of the trade; the broker none.
    TCMTradeTable ExpectStep(TBrokerDesk& desk, int no, char status)
    {
        // Each call consumes one push per dealer, in order: the capturer first, then the
        // colleague. Calls must therefore follow the order in which the server sends the steps.
        // The capturer's record is returned so that the caller can check the order number and
        // text.
        const TCMTradeTable ours = ExpectTradePush(desk.Ivanov, no);
        EXPECT_EQ(ours.Status, status);
        const TCMTradeTable colleague = ExpectTradePush(desk.Petrova, no);
        EXPECT_EQ(colleague.Status, status);
        // The colleague must see the same order data as the capturer, not just the same status.
        EXPECT_EQ(colleague.OrderNo, ours.OrderNo);
        EXPECT_EQ(colleague.MatchQty, ours.MatchQty);
        EXPECT_EQ(colleague.StatusText, ours.StatusText);
        // At every step the broker's connection must have received no push at all.
        ExpectNothingMore(desk.Broker);
        return ours;
    }
};

TEST_F(OrdersTest, ConfirmedBrokerDealIsPlacedThenMatched)
{
    TBrokerDesk desk;
    ASSERT_NO_FATAL_FAILURE(LogOnDesk(desk));
    // With the lot size of 1000 shown in the rejection cases, 2500999.99 / 1000 = 2500.99, and the
    // order carries the whole 2500 lots.
    const QString ticket = FxTicket(QStringLiteral("BUY"), QStringLiteral("USD/RUB"), QStringLiteral("2500999.99"));
    // As the client does it: the deal is captured as extracted, then confirmed from the dialog.
    const int no = Capture(desk.Ivanov, NewCapture(QStringLiteral("KOVI"), QStringLiteral("BROKER"), 'E', ticket));
    // An extracted trade is pushed to both dealers but makes no order, as in the "extracted" case
    // of the rule test.
    ExpectStep(desk, no, 'E');
    TCMCaptureTrade confirm = NewCapture(QStringLiteral("KOVI"), QStringLiteral("BROKER"), 'F', ticket);
    // Setting TradeNo makes this capture confirm the existing trade, so the same number must come
    // back.
    confirm.TradeNo = no;
    ASSERT_EQ(Capture(desk.Ivanov, confirm), no);
    ExpectStep(desk, no, 'F');

    // No further request is sent: after 'F' the server pushes 'O' and then 'M' on its own.
    const TCMTradeTable placed = ExpectStep(desk, no, 'O');
    EXPECT_GT(placed.OrderNo, 0);
    // Nothing is matched while the order is only placed.
    EXPECT_EQ(placed.MatchQty, 0);
    EXPECT_EQ(placed.StatusText, QStringLiteral("Order %1: 2500 lots placed").arg(placed.OrderNo));
    const TCMTradeTable matched = ExpectStep(desk, no, 'M');
    EXPECT_EQ(matched.OrderNo, placed.OrderNo);
    EXPECT_EQ(matched.MatchQty, 2500);
    EXPECT_EQ(matched.StatusText, QStringLiteral("Order %1: 2500 lots matched").arg(placed.OrderNo));

    // The last argument is the reference the reply must carry. A matched order cannot be
    // withdrawn, and the refusal names its state as "Matched".
    desk.Ivanov.Send(cmCancelTrade, TCMCancelTrade{no}.Encode(), 50);
    ExpectFailed(desk.Ivanov, cmCancelTrade, 50,
                 QStringLiteral("Order %1 of trade #%2 is Matched and cannot be withdrawn").arg(placed.OrderNo).arg(no));
    // The broker is answered as if the trade did not exist, and its trade list is empty too.
    desk.Broker.Send(cmCancelTrade, TCMCancelTrade{no}.Encode(), 51);
    ExpectFailed(desk.Broker, cmCancelTrade, 51, QStringLiteral("Unknown trade #%1").arg(no));
    EXPECT_TRUE(AskTrades(desk.Broker, 0).Records.empty());
    // The server's event line for the final status: pushed=2 matches the two dealers of the
    // capturing firm, and seq is the current trade sequence number.
    WaitForEvent(QStringLiteral("trade-status trade=%1 status=M order=%2 seq=%3 pushed=2").arg(no).arg(placed.OrderNo).arg(TradeSeqNum()));
}

TEST_F(OrdersTest, CancelTakesThePlacedOrderThroughWithdrawingToWithdrawn)
{
    // This test relies on the order still being placed, not yet matched, when the colleague's
    // withdrawal arrives.
    ASSERT_NO_FATAL_FAILURE(StartServer(QuickOrders(60000)));
    TBrokerDesk desk;
    ASSERT_NO_FATAL_FAILURE(LogOnDesk(desk));
    const QString ticket = FxTicket(QStringLiteral("SELL"), QStringLiteral("EUR/RUB"), QStringLiteral("1000000.00"));
    const int no = Capture(desk.Ivanov, NewCapture(QStringLiteral("KOVI"), QStringLiteral("BROKER"), 'F', ticket));
    ExpectStep(desk, no, 'F');
    const TCMTradeTable placed = ExpectStep(desk, no, 'O');

    // A colleague of the capturer may withdraw the firm's order.
    desk.Petrova.Send(cmCancelTrade, TCMCancelTrade{no}.Encode(), 50);
    // A null result means no reply with reference 50 arrived.
    const auto reply = Expect(desk.Petrova, cmCancelTrade, no, 50);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->ToString(), QStringLiteral("Withdrawal of order %1 requested").arg(placed.OrderNo));
    // Withdrawal is two pushes: lower-case 'w' while it is requested, then 'W' once withdrawn.
    const TCMTradeTable withdrawing = ExpectStep(desk, no, 'w');
    EXPECT_EQ(withdrawing.OrderNo, placed.OrderNo);
    EXPECT_EQ(withdrawing.StatusText, QStringLiteral("Order %1: withdrawal requested").arg(placed.OrderNo));
    const TCMTradeTable withdrawn = ExpectStep(desk, no, 'W');
    // Nothing was matched before the withdrawal completed.
    EXPECT_EQ(withdrawn.MatchQty, 0);
    EXPECT_EQ(withdrawn.StatusText, QStringLiteral("Order %1: withdrawn").arg(placed.OrderNo));

    // A second withdrawal of an order that is already withdrawn is refused, with the state named
    // "OrderWithdrawn".
    desk.Ivanov.Send(cmCancelTrade, TCMCancelTrade{no}.Encode(), 51);
    ExpectFailed(desk.Ivanov, cmCancelTrade, 51,
                 QStringLiteral("Order %1 of trade #%2 is OrderWithdrawn and cannot be withdrawn").arg(placed.OrderNo).arg(no));
    // The event names the colleague who asked, not the capturer.
    WaitForEvent(QStringLiteral("trade-cancel conn=2 trade=%1 order=%2 user=\"PETROVA\"").arg(no).arg(placed.OrderNo));
}

// Each case is a new trade that is placed ('O') and then rejected ('R') under the same order
// number. The reasons show a limit of 50000000.00 that 50000000.01 just exceeds, a lot of 1000
// above 999.99, and an empty amount.
TEST_F(OrdersTest, TheConfiguredRuleRejectsOrders)
{
    TBrokerDesk desk;
    ASSERT_NO_FATAL_FAILURE(LogOnDesk(desk));
    struct TCase {
        const char* Name;
        QString Pair;
        QString Amount;
        QString Reason;
    };
    const TCase cases[] = {
        {"above the limit", QStringLiteral("USD/RUB"), QStringLiteral("50000000.01"),
         QStringLiteral("the amount 50000000.01 exceeds the limit 50000000.00")},
        {"a rejected currency", QStringLiteral("try/rub"), QStringLiteral("1000000.00"), QStringLiteral("TRY is not traded")},
        {"less than a lot", QStringLiteral("USD/RUB"), QStringLiteral("999.99"), QStringLiteral("the amount is less than one lot of 1000")},
        {"no amount", QStringLiteral("USD/RUB"), QString(), QStringLiteral("the ticket has no amount")},
    };
    // Each case's pushes must be fully consumed before the next trade, because ExpectStep reads in
    // arrival order.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString ticket = FxTicket(QStringLiteral("BUY"), c.Pair, c.Amount);
        const int no = Capture(desk.Ivanov, NewCapture(QStringLiteral("KOVI"), QStringLiteral("BROKER"), 'F', ticket));
        ExpectStep(desk, no, 'F');
        const TCMTradeTable placed = ExpectStep(desk, no, 'O');
        const TCMTradeTable rejected = ExpectStep(desk, no, 'R');
        EXPECT_EQ(rejected.OrderNo, placed.OrderNo);
        EXPECT_EQ(rejected.MatchQty, 0);
        EXPECT_EQ(rejected.StatusText, QStringLiteral("Order %1 rejected: %2").arg(placed.OrderNo).arg(c.Reason));
    }
}

// A production dealer's deal with the firm KOVICURR, captured with no counterparty dealer, still
// goes to the order system. 3000000.00 in lots of 1000 matches 3000, and the second client, logged
// on as CURRDESK, gets nothing.
TEST_F(TradesTest, OnProductionTheBrokerIsKoviCurr)
{
    TTestClient jones, desk;
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(desk, QStringLiteral("CURRDESK")));
    const QString ticket = FxTicket(QStringLiteral("BUY"), QStringLiteral("USD/RUB"), QStringLiteral("3000000.00"));
    const int no = Capture(jones, NewCapture(QStringLiteral("KOVICURR"), {}, 'F', ticket));
    EXPECT_EQ(ExpectTradePush(jones, no).Status, 'F');
    EXPECT_EQ(ExpectTradePush(jones, no).Status, 'O');
    EXPECT_EQ(ExpectTradePush(jones, no).MatchQty, 3000);
    ExpectNothingMore(desk);
}
