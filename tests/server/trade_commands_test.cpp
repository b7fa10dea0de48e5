// Trades through the local server: a capture listed to the capturing firm with its ticket, a
// counterparty outside the system, changes since a sequence number, and refused requests that
// leave the session going.

#include "trades_fixture.h"

#include "ticket/ticket_json.h"

#include <QDateTime>

// One capture by the ALFA dealer is pushed and listed to ALFA's dealers only. The named
// counterparty's firm and a third firm get no push and no list entry, and a ticket request from
// them is refused as unknown. The counterparty's capture of the same deal becomes a separate trade
// with its own number, which ALFA does not see.
TEST_F(TradesTest, CaptureIsListedToTheCapturingFirmOnly)
{
    TTestClient ivanov, petrova, jones, kozlov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(petrova, QStringLiteral("PETROVA")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(kozlov, QStringLiteral("KOZLOV")));
    const int talkNo = OpenTalk(QStringLiteral("IVANOV"), QStringLiteral("JONES"));

    TTicketValues values;
    values[tiDealType] = QStringLiteral("FXSWAP");
    values[tiSellBuy] = QStringLiteral("SELL");
    values[tiCurrency] = QStringLiteral("EUR/RUB");
    values[tiSum1] = QStringLiteral("1000000.00");
    values[tiOurDetails] = QStringLiteral("ours-1");
    values[tiOurDetails2] = QStringLiteral("ours-2");
    values[tiTheirDetails] = QStringLiteral("theirs-1");
    values[tiCom1] = QStringLiteral("Комментарий");
    // The ticket text is stored and returned as it is, which TradeBody checks below.
    const QString ticket = WriteTicketJson(values);
    TCMCaptureTrade capture = NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'E', ticket, talkNo);
    // Set to match the ticket's deal type, since a capture whose type differs from its ticket's is
    // refused.
    capture.DealType = QStringLiteral("FXSWAP");

    // Read before the capture, so the entry date must fall between this time and the time after
    // the push.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const int no = Capture(ivanov, capture);
    ASSERT_GT(no, 0);

    // The capturing firm sees its own dealer first; so does a colleague.
    for (TTestClient* dealer : {&ivanov, &petrova}) {
        const TCMTradeTable record = ExpectTradePush(*dealer, no);
        EXPECT_EQ(record.UserID, QStringLiteral("IVANOV"));
        // The name comes from the server configuration, not from the capture.
        EXPECT_EQ(record.UserName, fConfig.FindUser(QStringLiteral("IVANOV"))->Name);
        EXPECT_EQ(record.Firm.FirmID, QStringLiteral("ALFA"));
        EXPECT_EQ(record.CpFirmID, QStringLiteral("BETA"));
        // The short code is the configured firm's; the capture did not send it.
        EXPECT_EQ(record.CpFirmShort, QStringLiteral("BETAB"));
        EXPECT_EQ(record.CpUserID, QStringLiteral("JONES"));
        EXPECT_EQ(record.CpUserName, QStringLiteral("Bob Jones"));
        EXPECT_EQ(record.Status, 'E');
        EXPECT_EQ(record.DealType, QStringLiteral("FXSWAP"));
        EXPECT_EQ(record.TalkNo, talkNo);
        EXPECT_EQ(record.TradeDate, capture.TradeDate);
        EXPECT_GE(record.EntryDate.toSecsSinceEpoch(), before);
        EXPECT_LE(record.EntryDate.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
        // No order was placed for this trade.
        EXPECT_EQ(record.OrderNo, 0);
    }
    // The counterparty's firm captures its own side of the deal; this trade is not theirs.
    ExpectNothingMore(jones);
    ExpectNothingMore(kozlov);
    EXPECT_EQ(TradeBody(ivanov, no), ticket);
    EXPECT_EQ(TradeBody(petrova, no), ticket);
    // Outside firms see an empty list and get the same refusal as for a trade that does not exist.
    for (TTestClient* other : {&jones, &kozlov}) {
        EXPECT_TRUE(AskTrades(*other, 0).Records.empty());
        other->Send(cmTradeBody, {}, 47, no);
        ExpectFailed(*other, cmTradeBody, 47, QStringLiteral("Unknown trade #%1").arg(no));
    }

    // Their capture of the same deal is a trade of their own, listed to them alone.
    TCMCaptureTrade theirCapture = NewCapture(QStringLiteral("ALFA"), QStringLiteral("IVANOV"), 'E', {}, talkNo);
    const int theirs = Capture(jones, theirCapture);
    EXPECT_NE(theirs, no);
    const TCMTradeTable theirRecord = ExpectTradePush(jones, theirs);
    EXPECT_EQ(theirRecord.UserID, QStringLiteral("JONES"));
    EXPECT_EQ(theirRecord.CpFirmID, QStringLiteral("ALFA"));
    EXPECT_EQ(theirRecord.TalkNo, talkNo);
    // ALFA's dealer gets no push for BETA's trade, and ALFA's list still holds one record.
    ExpectNothingMore(ivanov);
    const TTradeList alfa = AskTrades(petrova, 0);
    ASSERT_EQ(alfa.Records.size(), 1u);
    EXPECT_EQ(alfa.Records[0].TradeNo, no);
    WaitForEvent(QStringLiteral("trade conn=1 trade=%1 user=\"IVANOV\" counterparty=\"BETA\" status=E deal=\"FXSWAP\" talk=%2 new=yes")
                     .arg(no).arg(talkNo));
}

// The counterparty is given by a lower-case code and a name instead of an id. It resolves to BETA,
// whose configured short code is "BETAB", so the code match ignores case. The dealer is named but
// not identified, so no user id is set and BETA's dealer gets no push.
TEST_F(TradesTest, CounterpartyNamedByCodeAndNameAndItsDealerByName)
{
    TTestClient ivanov, jones;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    TCMCaptureTrade capture = NewCapture({}, {}, 'E', {});
    capture.CpFirmCode = QStringLiteral("betab");
    capture.CpFirmName = QStringLiteral("Beta Bank");
    capture.CpUserName = QStringLiteral("A. Trader");
    capture.CpUserEmail = QStringLiteral("trader@beta.example");
    const int no = Capture(ivanov, capture);
    ASSERT_GT(no, 0);

    const TCMTradeTable ours = ExpectTradePush(ivanov, no);
    EXPECT_EQ(ours.CpFirmID, QStringLiteral("BETA"));
    EXPECT_EQ(ours.CpUserID, QString());
    EXPECT_EQ(ours.CpUserName, QStringLiteral("A. Trader"));
    EXPECT_EQ(ours.CpUserEmail, QStringLiteral("trader@beta.example"));
    // Neither a deal type nor a ticket was given, so none is recorded.
    EXPECT_EQ(ours.DealType, QString());
    ExpectNothingMore(jones);
}

// A code that no configured firm has leaves the firm id empty and keeps the code and name as the
// short and full names.
TEST_F(TradesTest, CounterpartyOutsideTheSystemIsKeptWithTheNamesGiven)
{
    TTestClient ivanov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    // What the edit-ticket dialog sends for a firm the dealer typed in.
    TCMCaptureTrade capture = NewCapture({}, {}, 'F', FxTicket(QStringLiteral("BUY"), QStringLiteral("USD/RUB"),
                                                               QStringLiteral("1000000.00")));
    capture.CpFirmCode = QStringLiteral("OTHER");
    capture.CpFirmName = QStringLiteral("Other Bank plc");
    capture.CpUserName = QStringLiteral("J. Smith");
    const int no = Capture(ivanov, capture);
    ASSERT_GT(no, 0);
    const TCMTradeTable record = ExpectTradePush(ivanov, no);
    EXPECT_EQ(record.CpFirmID, QString());
    EXPECT_EQ(record.CpFirmShort, QStringLiteral("OTHER"));
    EXPECT_EQ(record.CpFirmName, QStringLiteral("Other Bank plc"));
    EXPECT_EQ(record.CpUserName, QStringLiteral("J. Smith"));
    EXPECT_EQ(record.Status, 'F');
    EXPECT_EQ(AskTrades(ivanov, 0).Records.size(), 1u);
    // talk=0 because no talk was named; the deal type FX is the one in the FxTicket.
    WaitForEvent(QStringLiteral("trade conn=1 trade=%1 user=\"IVANOV\" counterparty=\"OTHER\" status=F deal=\"FX\" talk=0 new=yes")
                     .arg(no));
}

// Three captures are made, one of them by another firm, then the first is changed. The change
// takes a new sequence number, so a list since the number held before it carries only that trade,
// and a list since the newest number is empty. A number above the server's counts as one from an
// earlier run and gets everything. The list survives dropping the connection.
TEST_F(TradesTest, ListsOnlyWhatChangedSinceTheNumberHeldAndSurviveAReconnection)
{
    TTestClient ivanov, jones;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    const QString ticket = FxTicket(QStringLiteral("BUY"), QStringLiteral("USD/RUB"), QStringLiteral("1000000.00"));
    const int first = Capture(ivanov, NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'E', ticket));
    ExpectTradePush(ivanov, first);
    const int second = Capture(ivanov, NewCapture(QStringLiteral("GAMMA"), {}, 'F', ticket));
    ExpectTradePush(ivanov, second);
    // Another firm's trade moves the number on but is no part of this firm's list.
    const int theirs = Capture(jones, NewCapture(QStringLiteral("ALFA"), {}, 'F', ticket));
    ExpectTradePush(jones, theirs);

    const TTradeList all = AskTrades(ivanov, 0);
    ASSERT_EQ(all.Records.size(), 2u);
    // Both trades fit in one page.
    EXPECT_EQ(all.Pages, 1);

    // The extracted trade is confirmed: a change of the same trade, the only one listed after it.
    TCMCaptureTrade confirm = NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'F', ticket);
    // A capture that carries a trade number changes that trade instead of adding one. Here the
    // extracted trade becomes confirmed.
    confirm.TradeNo = first;
    ivanov.Send(cmCaptureTrade, confirm.Encode(), 45);
    // The reply is addressed to the trade number, although the request was sent with address 0.
    const auto reply = Expect(ivanov, cmCaptureTrade, first, 45);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->ToString(), QStringLiteral("Trade #%1 updated").arg(first));
    EXPECT_EQ(ExpectTradePush(ivanov, first).Status, 'F');

    const TTradeList changed = AskTrades(ivanov, all.SeqNum);
    ASSERT_EQ(changed.Records.size(), 1u);
    EXPECT_EQ(changed.Records[0].TradeNo, first);
    EXPECT_EQ(changed.Records[0].Status, 'F');
    // The new number is above the one held before the change.
    EXPECT_GT(changed.SeqNum, all.SeqNum);
    EXPECT_TRUE(AskTrades(ivanov, changed.SeqNum).Records.empty());
    // A number from an earlier run of the server gets everything.
    EXPECT_EQ(AskTrades(ivanov, changed.SeqNum + 1000).Records.size(), 2u);

    // Trades are the server's, not the connection's.
    ivanov.Drop();
    // A fresh client for the same user, after the old connection dropped without a logoff.
    TTestClient again;
    ASSERT_NO_FATAL_FAILURE(LogOn(again, QStringLiteral("IVANOV")));
    const TTradeList afterReconnect = AskTrades(again, 0);
    ASSERT_EQ(afterReconnect.Records.size(), 2u);
    EXPECT_EQ(TradeBody(again, first), ticket);
}

// Each case sends a request with Ref 77 that must fail under its own type with the given text. It
// must leave nothing else queued and record nothing: the trade sequence number read before the
// cases must be the same after them.
TEST_F(TradesTest, RefusedRequestsSayWhyAndTheSessionGoesOn)
{
    TTestClient ivanov, jones, kozlov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    ASSERT_NO_FATAL_FAILURE(LogOn(jones, QStringLiteral("JONES")));
    ASSERT_NO_FATAL_FAILURE(LogOn(kozlov, QStringLiteral("KOZLOV")));
    const QString ticket = FxTicket(QStringLiteral("BUY"), QStringLiteral("USD/RUB"), QStringLiteral("1000000.00"));
    const int extracted = Capture(ivanov, NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'E', ticket));
    ExpectTradePush(ivanov, extracted);
    const int confirmed = Capture(ivanov, NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'F', ticket));
    ExpectTradePush(ivanov, confirmed);
    // A talk between GAMMA and BETA. Naming it in an ALFA capture is refused as an unknown talk.
    const int gammaTalk = OpenTalk(QStringLiteral("KOZLOV"), QStringLiteral("JONES"));

    // Every capture case starts from one that would be accepted, so each failure comes from its
    // single edit.
    const auto edited = [&](const std::function<void(TCMCaptureTrade&)>& edit) {
        TCMCaptureTrade capture = NewCapture(QStringLiteral("BETA"), QStringLiteral("JONES"), 'E', ticket);
        edit(capture);
        return capture.Encode();
    };
    struct TCase {
        const char* Name;
        TTestClient* From;
        TChatMsgType Type;
        QByteArray Body;
        int32_t Address;
        QString Text;
    };
    // The base ticket's deal type is FX, from FxTicket, which the disagreement message quotes. The
    // unknown-type case clears the ticket so that only the capture's type is checked. Another
    // firm's trade reads as unknown, even to the firm named as its counterparty.
    const TCase cases[] = {
        {"ticket not JSON", &ivanov, cmCaptureTrade, edited([](TCMCaptureTrade& c) { c.Ticket = QStringLiteral("{\"DEAL\":\"FX\""); }),
         0, QStringLiteral("The ticket is not valid JSON")},
        {"ticket not an object", &ivanov, cmCaptureTrade, edited([](TCMCaptureTrade& c) { c.Ticket = QStringLiteral("[\"FX\"]"); }),
         0, QStringLiteral("The ticket must be a JSON object")},
        {"deal types disagree", &ivanov, cmCaptureTrade, edited([](TCMCaptureTrade& c) { c.DealType = QStringLiteral("REPO"); }),
         0, QStringLiteral("The ticket's deal type FX differs from the capture's REPO")},
        {"unknown deal type", &ivanov, cmCaptureTrade,
         edited([](TCMCaptureTrade& c) { c.DealType = QStringLiteral("FORWARD"); c.Ticket.clear(); }), 0,
         QStringLiteral("Unknown deal type FORWARD")},
        {"unknown firm id", &ivanov, cmCaptureTrade, edited([](TCMCaptureTrade& c) { c.CpFirmID = QStringLiteral("DELTA"); }),
         0, QStringLiteral("Unknown counterparty firm DELTA")},
        {"unknown firm code", &ivanov, cmCaptureTrade, edited([](TCMCaptureTrade& c) {
             // With the id cleared, the firm is named by code and name; the code is BETA's but the
             // name is not.
             c.CpFirmID.clear();
             c.CpFirmCode = QStringLiteral("BETAB");
             c.CpFirmName = QStringLiteral("Gamma Bank");
         }), 0, QStringLiteral("The code BETAB belongs to Beta Bank, not to Gamma Bank")},
        {"no counterparty", &ivanov, cmCaptureTrade, edited([](TCMCaptureTrade& c) { c.CpFirmID.clear(); }), 0,
         QStringLiteral("The capture names no counterparty firm")},
        {"dealer of another firm", &ivanov, cmCaptureTrade, edited([](TCMCaptureTrade& c) { c.CpUserID = QStringLiteral("KOZLOV"); }),
         0, QStringLiteral("KOZLOV is not a dealer of BETA")},
        {"no status", &ivanov, cmCaptureTrade, edited([](TCMCaptureTrade& c) { c.Status = 0; }), 0,
         QStringLiteral("A trade is captured as extracted (E), confirmed (F) or cancelled (C)")},
        {"another firm's talk", &ivanov, cmCaptureTrade, edited([&](TCMCaptureTrade& c) { c.TalkNo = gammaTalk; }), 0,
         QStringLiteral("Unknown talk #%1").arg(gammaTalk)},
        {"head cut short", &ivanov, cmCaptureTrade, QByteArray(100, '\0'), 0,
         QStringLiteral("Malformed capture request (100 bytes, at least 233 expected)")},
        {"change of an unknown trade", &ivanov, cmCaptureTrade, edited([](TCMCaptureTrade& c) { c.TradeNo = 999; }), 0,
         QStringLiteral("Unknown trade #999")},
        {"change of the other side's trade", &jones, cmCaptureTrade,
         edited([&](TCMCaptureTrade& c) { c.TradeNo = extracted; c.CpFirmID = QStringLiteral("ALFA"); c.CpUserID.clear(); }), 0,
         QStringLiteral("Unknown trade #%1").arg(extracted)},
        {"change of a confirmed trade", &ivanov, cmCaptureTrade, edited([&](TCMCaptureTrade& c) { c.TradeNo = confirmed; }), 0,
         QStringLiteral("Trade #%1 is Confirmed and can no longer be changed").arg(confirmed)},
        {"body of an unknown trade", &ivanov, cmTradeBody, {}, 999, QStringLiteral("Unknown trade #999")},
        {"cancel of an unknown trade", &ivanov, cmCancelTrade, TCMCancelTrade{999}.Encode(), 0, QStringLiteral("Unknown trade #999")},
        {"cancel of another firm's trade", &kozlov, cmCancelTrade, TCMCancelTrade{confirmed}.Encode(), 0,
         QStringLiteral("Unknown trade #%1").arg(confirmed)},
        {"cancel by the counterparty", &jones, cmCancelTrade, TCMCancelTrade{confirmed}.Encode(), 0,
         QStringLiteral("Unknown trade #%1").arg(confirmed)},
        {"cancel without an order", &ivanov, cmCancelTrade, TCMCancelTrade{extracted}.Encode(), 0,
         QStringLiteral("Trade #%1 (Extracted) has no placed order to withdraw").arg(extracted)},
        {"cancel body cut short", &ivanov, cmCancelTrade, QByteArray(3, '\0'), 0,
         QStringLiteral("Malformed cancel request (3 bytes, 4 expected)")},
        {"list request cut short", &ivanov, cmTrades, QByteArray(4, '\0'), 0,
         QStringLiteral("Malformed trade-list request (4 bytes, 8 expected)")},
    };
    // Read after the setup captures, so any change made by a failing case would show.
    const int32_t seq = TradeSeqNum();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.From->Send(c.Type, c.Body, 77, c.Address);
        ExpectFailed(*c.From, c.Type, 77, c.Text);
        ExpectNothingMore(*c.From);
    }
    // Nothing was recorded or changed.
    EXPECT_EQ(TradeSeqNum(), seq);
    ExpectNothingMore(ivanov);
    ExpectNothingMore(jones);
    // The failed trade-body request is logged with its connection, command name, address and
    // reason.
    WaitForEvent(QStringLiteral("trade-command-failed conn=1 command=cmTradeBody address=999 reason=\"Unknown trade #999\""));
}
