/*
 * Checks the firm and trade bookkeeping without any server: the currency-broker name rule, a
 * firm's code, lookups in a firm list, a manager's pending firms before and after its firm list
 * holds firms, trade status letters, and the manager's trade list. Firms and trades are made
 * directly, or through a TKoviChatManager that never logs on. The table tests run each case and
 * name it in the failure message.
 */
#include "core/manager.h"
#include "protocol/data_bodies_trades.h"

#include <gtest/gtest.h>

namespace {

TEST(Firm, CurrencyBrokerNameDependsOnTheSystemAndCase)
{
    // The longer name counts only when testSystem is false and the shorter one only when it is
    // true. Lower or mixed case, a trailing space and the empty name never count.
    const struct {
        const char* shortName;
        bool testSystem;
        bool broker;
    } cases[] = {
        {"KOVI CURR", false, true}, {"KOVI CURR", true, false}, {"KOVI", true, true},
        {"KOVI", false, false},     {"kovi curr", false, false}, {"Kovi", true, false},
        {"KOVI CURR ", false, false}, {"", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCurrencyMaklerName(QString::fromLatin1(c.shortName), c.testSystem), c.broker)
            << c.shortName << " test=" << c.testSystem;
}

TEST(Firm, FirmCodeFallsBackToTheIdWhenTheShortNameIsBlank)
{
    // A short name that is blank, whether spaces or empty, gives the firm id as the code.
    EXPECT_EQ(TKoviChatFirm(nullptr, 0, "ID7", "  ", "Bank").FirmCode(), "ID7");
    EXPECT_EQ(TKoviChatFirm(nullptr, 0, "ID7", "", "Bank").FirmCode(), "ID7");
    EXPECT_EQ(TKoviChatFirm(nullptr, 0, "ID7", "SHORT", "Bank").FirmCode(), "SHORT");
}

TEST(FirmList, FindsByNameInIndexOrderSkippingGaps)
{
    TKoviChatFirmList list;
    // Put takes the id, the index and the firm. The firms go in out of index order, at indexes 3
    // and 0.
    list.Put("B", 3, std::make_unique<TKoviChatFirm>(nullptr, 3, "B", "SAME", "Bank B"));
    list.Put("A", 0, std::make_unique<TKoviChatFirm>(nullptr, 0, "A", "SAME", "Bank A"));
    // Count is 2, so index 3 lies beyond the scan: only the firm at 0 is found.
    EXPECT_EQ(list.FindShortName("SAME")->FirmID(), "A");
    EXPECT_EQ(list.FindFirmName("Bank A")->FirmID(), "A");
    // Name lookup is case-sensitive: the lower-case name finds nothing.
    EXPECT_EQ(list.FindFirmName("bank a"), nullptr);
}

// Firms met before the firm list keep their identity; once the list is there, only it counts.
TEST(ManagerFirms, PendingFirmsServeUntilTheFirmListArrives)
{
    TKoviChatManager m;
    TKoviChatFirm* early = m.FindOrAddFirm("F1", "S1", "N1");
    ASSERT_NE(early, nullptr);
    // A second call with the same id returns the same object and keeps its first names.
    EXPECT_EQ(m.FindOrAddFirm("F1", "other", "other"), early);
    EXPECT_EQ(early->ShortName(), "S1");
    // Pending firms are numbered in the order they are added, so the second one gets index 1.
    EXPECT_EQ(m.FindOrAddFirm("F2", "", "")->Index(), 1);
    EXPECT_EQ(m.FindFirm("F1"), early);
    EXPECT_EQ(m.FindFirm("F9"), nullptr);

    // What the firm list does with a pending firm: moves it, with the list's names and index.
    auto moved = m.PendingFirms().Extract("F1", early->Index());
    moved->SetIndex(5);
    moved->SetNames("SHORT", "Name");
    m.FirmsList().Put("F1", 5, std::move(moved));

    // The same object is found, now through the firm list and at its new index.
    EXPECT_EQ(m.FindFirm("F1"), early);
    EXPECT_EQ(early->Index(), 5);
    EXPECT_EQ(m.FindFirm("F2"), nullptr) << "pending firms are not looked at once the list is there";
    // Once the list holds firms, an unknown id is neither found nor added.
    EXPECT_EQ(m.FindOrAddFirm("F3", "", ""), nullptr);
}

TEST(ManagerFirms, CurrencyBrokerOfAFirmAsksTheManager)
{
    TKoviChatManager m; // not logged on: a production system
    // With no logon the non-test rule applies, so the longer name is a broker and the shorter one
    // is not.
    EXPECT_TRUE(m.FindOrAddFirm("B", "KOVI CURR", "")->IsCurrencyMakler());
    EXPECT_FALSE(m.FindOrAddFirm("T", "KOVI", "")->IsCurrencyMakler());
}

TEST(TradeStatus, LettersMapBothWaysWithCaseSignificant)
{
    const struct {
        char letter;
        TKoviTradeStatus status;
        const char* word;
    } cases[] = {
        {'E', trExtracted, "Extracted"},   {'F', trConfirmed, "Confirmed"},
        {'C', trCancelled, "Cancelled"},   {'R', trOrderRejected, "OrderRejected"},
        {'O', trOrderPlaced, "OrderPlaced"}, {'w', trWithdrawingOrder, "WithdrawingOrder"},
        {'W', trOrderWithdrawn, "OrderWithdrawn"}, {'M', trMatched, "Matched"},
    };
    for (const auto& c : cases) {
        // Each letter maps to its status, back to the same letter, and to the status word.
        EXPECT_EQ(TradeStatusFromLetter(c.letter), c.status) << c.letter;
        EXPECT_EQ(TradeStatusLetter(c.status), c.letter) << c.letter;
        EXPECT_EQ(TradeStatusWord(c.status), QLatin1String(c.word));
    }
    // Lower-case 'e' and 'm' are unknown, though 'w' is a status of its own.
    for (char other : {'\0', 'e', 'm', 'X', ' '})
        EXPECT_EQ(TradeStatusFromLetter(other), trUnknown) << int(other);
    EXPECT_EQ(TradeStatusLetter(trUnknown), '\0');
    // A status value outside the enum gives the word "Unknown".
    EXPECT_EQ(TradeStatusWord(TKoviTradeStatus(200)), u"Unknown");
}

TEST(ManagerTrades, KeptSortedByNumberAndFoundAgain)
{
    TKoviChatManager m;
    // Added out of order; the list must come out sorted by number.
    for (int no : {20, 5, 12, 30, 1})
        m.FindOrAddTrade(no);
    // Adding an existing number returns that trade, so the count stays 5.
    TKoviChatTrade* twelve = m.FindOrAddTrade(12);
    ASSERT_EQ(m.Trades().size(), 5u);
    std::vector<int> order;
    for (const auto& t : m.Trades())
        order.push_back(t->TradeNo());
    EXPECT_EQ(order, (std::vector<int>{1, 5, 12, 20, 30}));
    EXPECT_EQ(twelve->TradeNo(), 12);
}

TEST(Trade, TakesTheRecordWithoutTouchingTheTicketOrTalk)
{
    TKoviChatManager m;
    TKoviChatTrade* trade = m.FindOrAddTrade(7);
    // Trade 7 is tied to talk 15 before the record is applied.
    trade->SetTalk(15, nullptr);
    TCMTradeTable r;
    r.TradeNo = 99;
    r.Status = 'w';
    r.DealType = "fxswap";
    r.CpFirmShort = "CP";
    r.OrderNo = 123456789012LL;
    r.StatusText = "queued";
    TKoviChatFirm* cp = m.FindOrAddFirm("CPID", "CP", "");
    // The record's TradeNo 99 is ignored. 'w' gives trWithdrawingOrder, "fxswap" gives dtFXSwap,
    // and the counterparty is the firm passed in.
    trade->SetFromRecord(r, m.FindOrAddFirm("", "", ""), cp);
    EXPECT_EQ(trade->TradeNo(), 7);
    EXPECT_EQ(trade->TalkID(), 15);
    EXPECT_EQ(trade->Status(), trWithdrawingOrder);
    EXPECT_EQ(trade->DealType(), dtFXSwap);
    EXPECT_EQ(trade->CpFirm(), cp);
    EXPECT_EQ(trade->OrderNo(), 123456789012LL);
    EXPECT_EQ(trade->StatusText(), "queued");
    ASSERT_NE(trade->Ticket(), nullptr);
    // Ticket() returns an object even though the trade has no ticket of its own.
    EXPECT_FALSE(trade->HasTicket());
}

} // namespace
