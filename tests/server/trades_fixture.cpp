/*
 * Builds the server configuration, order-system timings, FX tickets and trade captures that trade
 * tests use, and implements the TradesTest helpers that drive a TLocalServer through TTestClient.
 * StartServer has to run before every other helper, because they read fServer and fConfig. Each
 * client helper sends its request with a fixed reference (45 for a capture, 46 for the trade list,
 * 47 for a trade body) and accepts only a reply carrying that reference, while pushes carry
 * reference 0. OpenTalk and TradeSeqNum reach into the running server through Invoke, and
 * WaitForEvent polls the server's event log.
 */
#include "trades_fixture.h"

#include "server/call_routing.h"

#include "protocol/ansi.h"
#include "ticket/ticket_json.h"

#include <QDeadlineTimer>
#include <QThread>

TServerConfig TradesConfig(const TOrderSystemConfig& orders)
{
    // Starts from CallsConfig and appends two firms and one dealer for each; Validate runs last so
    // it checks the full set, order-system options included.
    TServerConfig config = CallsConfig();
    config.Firms.push_back({QStringLiteral("KOVI"), QStringLiteral("KOVI Currency Broker"), QStringLiteral("KOVI")});
    config.Firms.push_back({QStringLiteral("KOVICURR"), QStringLiteral("KOVI Currency Desk"), QStringLiteral("KOVI CURR")});
    const auto addUser = [&](const char* id, const char* firm) {
        TUserConfig user;
        user.ID = QString::fromLatin1(id);
        // The password comes from the id, e.g. "pw-BROKER"; LogOn reads it back through FindUser,
        // so the two stay in step.
        user.Password = QStringLiteral("pw-") + user.ID;
        user.FirmID = QString::fromLatin1(firm);
        user.Name = QStringLiteral("Dealer ") + user.ID;
        config.Users.push_back(user);
    };
    addUser("BROKER", "KOVI");
    addUser("CURRDESK", "KOVICURR");
    config.OrderSystem = orders;
    config.Validate(QStringLiteral("trades test"));
    return config;
}

TOrderSystemConfig QuickOrders(int matchDelayMs)
{
    TOrderSystemConfig orders;
    // Only the match delay is a parameter; placing and withdrawing have zero delay.
    orders.PlaceDelayMs = 0;
    orders.MatchDelayMs = matchDelayMs;
    orders.WithdrawDelayMs = 0;
    orders.LotSize = 1000;
    orders.RejectAmountAbove = 50000000;
    orders.RejectCurrencies = {QStringLiteral("TRY")};
    return orders;
}

QString FxTicket(const QString& side, const QString& pair, const QString& amount, const QString& ourDetails)
{
    TTicketValues values;
    values[tiDealType] = QStringLiteral("FX");
    values[tiSellBuy] = side;
    values[tiCurrency] = pair;
    values[tiSum1] = amount;
    // Rate and value date are fixed; side, pair, amount and requisites are what tests vary.
    values[tiRate] = QStringLiteral("92.50");
    values[tiDate1] = QStringLiteral("2024-03-15");
    values[tiOurDetails] = ourDetails;
    return WriteTicketJson(values);
}

TCMCaptureTrade NewCapture(const QString& cpFirm, const QString& cpUser, char status, const QString& ticket, int talkNo)
{
    TCMCaptureTrade capture;
    capture.TradeDate = QDate(2024, 3, 13).startOfDay();
    capture.CpFirmID = cpFirm;
    capture.CpUserID = cpUser;
    capture.Status = status;
    // A capture with an empty ticket gets an empty DealType, otherwise "FX", matching the deal
    // type that FxTicket writes.
    capture.DealType = ticket.isEmpty() ? QString() : QStringLiteral("FX");
    capture.TalkNo = talkNo;
    capture.Ticket = ticket;
    return capture;
}

void TradesTest::StartServer(const TOrderSystemConfig& orders, const QString& database)
{
    // The old server is destroyed before the config is replaced and a new one is made, so two
    // servers never exist at once when a test restarts after SetUp.
    fServer.reset();
    fConfig = TradesConfig(orders);
    fServer = std::make_unique<TLocalServer>(fConfig, TLocalServerOptions{.Database = database});
    // ASSERT_TRUE returns only from this helper, so a caller keeps running with a server that
    // failed to start.
    ASSERT_TRUE(fServer->Start()) << fServer->ErrorText().toStdString();
}

void TradesTest::LogOn(TTestClient& client, const QString& user)
{
    // The user must be one of fConfig's users; FindUser's result is used without a check.
    const auto reply = client.LogOn(fServer->TcpPort(), QStringLiteral("FX"), user, fConfig.FindUser(user)->Password);
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(reply->Header.Flags, cfOk) << reply->ToString().toStdString();
}

int TradesTest::Capture(TTestClient& client, const TCMCaptureTrade& capture)
{
    client.Send(cmCaptureTrade, capture.Encode(), 45);
    const auto reply = Next(client);
    // Any wrong type, flag or reference is reported once and returns -1 instead of a trade number.
    if (!reply || reply->MsgType() != cmCaptureTrade || reply->Header.Flags != cfOk || reply->Header.Ref != 45) {
        ADD_FAILURE() << "trade not captured" << (reply ? ": " + reply->ToString().toStdString() : "");
        return -1;
    }
    // The Address is the trade's number, and the text says so for the dealer's message box.
    EXPECT_TRUE(reply->ToString().startsWith(QStringLiteral("Trade #%1 ").arg(reply->Header.Address)))
        << reply->ToString().toStdString();
    return reply->Header.Address;
}

TCMTradeTable TradesTest::ExpectTradePush(TTestClient& client, int tradeNo)
{
    auto frame = Next(client);
    // Reference 0 is what tells a push apart from an answer to a request such as AskTrades' 46.
    if (!frame || frame->MsgType() != cmTrades || frame->Header.Ref != 0) {
        ADD_FAILURE() << "no trade-list push" << (frame ? " but " + CommandName(frame->MsgType()).toStdString() : "");
        return {};
    }
    EXPECT_NO_THROW(ValidateFrame(*frame));
    const TCMListReader list(frame->Content.constData(), int(frame->Content.size()), loNative);
    const std::vector<TCMTradeTable> records = list.Records<TCMTradeTable>();
    if (records.size() != 1 || records[0].TradeNo != tradeNo) {
        ADD_FAILURE() << "the push holds " << records.size() << " records, not just trade " << tradeNo;
        return {};
    }
    return records[0];
}

TTradeList TradesTest::AskTrades(TTestClient& client, int32_t since)
{
    TTradeList list;
    // The target is read before the request, so the loop stops at the sequence number the server
    // had then. SeqNum starts at -1, so the loop runs at least once unless the server's number is
    // also -1. Example: current 7, pages numbered 3 then 7 give two pages.
    const int32_t current = TradeSeqNum();
    // The body is eight zero bytes; the starting sequence number goes in the header's address
    // field.
    client.Send(cmTrades, QByteArray(8, '\0'), 46, since);
    while (list.SeqNum != current) {
        auto page = Next(client);
        if (!page || page->MsgType() != cmTrades || page->Header.Ref != 46 || page->Header.Flags != cfOk) {
            ADD_FAILURE() << "no trade list" << (page ? ": " + CommandName(page->MsgType()).toStdString() : "");
            return list;
        }
        // What the dealer's reader accepts: at most 500000 bytes on the wire, a valid table.
        EXPECT_LE(client.LastWireHeader().MsgLen, kMaxMsgLen);
        EXPECT_LE(page->Content.size(), kMaxMsgLen);
        EXPECT_NO_THROW(ValidateFrame(*page));
        // The first page's number must be positive and each later one strictly greater than the
        // last.
        EXPECT_GT(page->Header.Address, list.Pages ? list.SeqNum : 0) << "a page's number must move on";
        list.SeqNum = page->Header.Address;
        ++list.Pages;
        const TCMListReader reader(page->Content.constData(), int(page->Content.size()), loNative);
        for (TCMTradeTable& record : reader.Records<TCMTradeTable>())
            list.Records.push_back(std::move(record));
    }
    return list;
}

QString TradesTest::TradeBody(TTestClient& client, int tradeNo)
{
    // The trade number travels in the address; Expect must match type, address and reference 47.
    client.Send(cmTradeBody, {}, 47, tradeNo);
    const auto reply = Expect(client, cmTradeBody, tradeNo, 47);
    // The content is converted from ANSI to Unicode; an empty string means no matching reply.
    return reply ? ansi::ToUnicode(reply->Content) : QString();
}

int TradesTest::OpenTalk(const QString& caller, const QString& callee)
{
    int no = 0;
    // The result is read right after Invoke returns; it stays 0 unless the lambda has run by then.
    fServer->Invoke([&](TDealingServer& server) {
        const TUserConfig* a = server.Config().FindUser(caller);
        const TUserConfig* b = server.Config().FindUser(callee);
        TTalkOpening opening;
        // Both dealers must be configured, since FindUser's results are dereferenced directly.
        opening.Caller = {a, server.Config().FindFirm(a->FirmID)};
        opening.Callee = {b, server.Config().FindFirm(b->FirmID)};
        opening.Subject = QStringLiteral("USD/RUB TOM");
        opening.Placed = ServerNow();
        no = server.Talks().Open(opening);
    });
    return no;
}

int32_t TradesTest::TradeSeqNum()
{
    int32_t seq = 0;
    fServer->Invoke([&](TDealingServer& server) { seq = server.Trades().SeqNum(); });
    return seq;
}

bool TradesTest::WaitForEvent(const QString& line)
{
    // Polls every 5 ms until the line appears or kWaitMs runs out, then fails with the whole event
    // log and returns whether the line is there.
    const QDeadlineTimer deadline(kWaitMs);
    while (!fServer->Events().contains(line) && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_TRUE(fServer->Events().contains(line)) << line.toStdString() << "\nhave:\n"
                                                  << fServer->Events().join(u'\n').toStdString();
    return fServer->Events().contains(line);
}
