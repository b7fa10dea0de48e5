#pragma once
// Dealers of three firms and the currency broker logged on to a local server whose order system
// runs on test timings, with helpers that capture trades and read the trade lists and pushes as
// each dealer's client would.

#include "calls_fixture.h"

#include "protocol/data_bodies.h"
#include "ticket/ticket_codes.h"

#include <memory>
#include <vector>

// CallsConfig plus the broker firm KOVI (short name "KOVI", dealer BROKER) and KOVICURR (short
// name "KOVI CURR", dealer CURRDESK). IVANOV is on a test system, JONES on production.
TServerConfig TradesConfig(const TOrderSystemConfig& orders);

// Order-system timings for tests: placed at once, matched after `matchDelayMs`.
TOrderSystemConfig QuickOrders(int matchDelayMs = 0);

// An FX ticket as the client writes it: side, pair, amount, rate and our requisites.
QString FxTicket(const QString& side, const QString& pair, const QString& amount,
                 const QString& ourDetails = QStringLiteral("40702810900000000001"));

// A capture of a new trade with a counterparty known by its ids.
TCMCaptureTrade NewCapture(const QString& cpFirm, const QString& cpUser, char status, const QString& ticket,
                           int talkNo = 0);

struct TTradeList {
    int32_t SeqNum = -1;
    std::vector<TCMTradeTable> Records;
    int Pages = 0;
};

class TradesTest : public ::testing::Test {
protected:
    // Starts the server; tests that need other timings call it again first thing. With a
    // database file the server keeps its data there, as the program does.
    void SetUp() override { StartServer(QuickOrders()); }
    void StartServer(const TOrderSystemConfig& orders, const QString& database = {});

    void LogOn(TTestClient& client, const QString& user);
    // Sends the capture and reads its reply, which must succeed; the new trade's number.
    int Capture(TTestClient& client, const TCMCaptureTrade& capture);
    // Reads the next push, which must hold exactly this trade's record.
    TCMTradeTable ExpectTradePush(TTestClient& client, int tradeNo);
    // Asks for the trades changed since `since` and reads every page of the answer, up to the
    // server's current sequence number.
    TTradeList AskTrades(TTestClient& client, int32_t since);
    // The ticket as this dealer gets it.
    QString TradeBody(TTestClient& client, int tradeNo);
    // A talk between two configured dealers, opened on the server directly.
    int OpenTalk(const QString& caller, const QString& callee);
    int32_t TradeSeqNum();

    bool WaitForEvent(const QString& line);

    TServerConfig fConfig;
    std::unique_ptr<TLocalServer> fServer;
};
