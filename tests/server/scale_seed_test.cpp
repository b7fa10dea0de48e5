// A server seeded with many talks and trades answers the lists in pages that each fit a message,
// and a dealer who reads them all holds every talk and trade of his firm.

#include "trades_fixture.h"

#include "server/paged_replies.h"
#include "server/scale_seed.h"

#include <set>

TEST_F(TradesTest, SeededListsComeInPagesThatEachFitAMessage)
{
    constexpr int kTalks = 2500;
    constexpr int kTrades = 3000;
    int firmTalks = 0, firmTrades = 0, talkSeq = 0;
    fServer->Invoke([&](TDealingServer& server) {
        SeedScaleData(server, kTalks, kTrades);
        const TFirmConfig* alfa = server.Config().FindFirm(QStringLiteral("ALFA"));
        for (int no = 1; no <= kTalks; ++no)
            firmTalks += TTalkRegistry::Concerns(*server.Talks().Find(no), alfa->ID);
        for (int no = 1; no <= kTrades; ++no)
            firmTrades += TTradeRegistry::Concerns(*server.Trades().Find(no), alfa);
        talkSeq = server.Talks().SeqNum();
    });
    ASSERT_GT(firmTalks, TPagedReplies::RecordsPerPage(TCMTalkTable::kSize));
    ASSERT_GT(firmTrades, TPagedReplies::RecordsPerPage(TCMTradeTable::kSize));

    TTestClient ivanov;
    ASSERT_NO_FATAL_FAILURE(LogOn(ivanov, QStringLiteral("IVANOV")));
    // Asked one after the other, as a client does at logon: the talks come whole before the trades.
    ivanov.Send(cmTalks, QByteArray(8, '\0'), 14, 0);
    std::set<int> talks;
    for (int32_t seq = 0; seq != talkSeq;) {
        const auto page = Next(ivanov);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(CommandName(page->MsgType()), CommandName(cmTalks));
        EXPECT_EQ(page->Header.Ref, 14);
        EXPECT_LE(page->Content.size(), kMaxMsgLen);
        ASSERT_NO_THROW(ValidateFrame(*page));
        EXPECT_GT(page->Header.Address, seq);
        seq = page->Header.Address;
        for (const TCMTalkTable& record : TalkRecords(*page))
            EXPECT_TRUE(talks.insert(record.TalkNo).second) << "talk " << record.TalkNo << " listed twice";
    }
    EXPECT_EQ(int(talks.size()), firmTalks);

    const TTradeList trades = AskTrades(ivanov, 0);
    EXPECT_GT(trades.Pages, 1);
    std::set<int> numbers;
    for (const TCMTradeTable& record : trades.Records) {
        EXPECT_TRUE(numbers.insert(record.TradeNo).second) << "trade " << record.TradeNo << " listed twice";
        EXPECT_TRUE(talks.count(record.TalkNo)) << "trade " << record.TradeNo << " names an unlisted talk";
    }
    EXPECT_EQ(int(numbers.size()), firmTrades);
    EXPECT_EQ(TradeBody(ivanov, *numbers.begin()).left(11), QStringLiteral("{\"DEAL\":\"FX"));
}
