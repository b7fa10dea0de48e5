/*
 * Tests ExecuteDealingKey, which turns a dealing-keyboard key code into calls on an
 * IDealingKeyTarget, and DealingKeyRoute, which picks where a key goes from three flags. TRecorder
 * implements the target and logs every call as one text line, so each test compares the whole list
 * of calls with the expected one. Codes outside the table must give no calls at all.
 */
#include "ui/dealing_keys.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Records what the window was asked to do, one line per call.
struct TRecorder : IDealingKeyTarget {
    // calls holds one line per call in call order; word is what HoldsWord returns, false unless a
    // test sets it.
    QStringList calls;
    bool word = false;
    void RunAction(const QString& a) override { calls << "run " + a; }
    void MoveTalkFocus(int d) override { calls << QStringLiteral("talk %1").arg(d); }
    void ShowCallsPage() override { calls << "calls"; }
    void ShowTicketsPage() override { calls << "tickets"; }
    void MoveFocus(bool next) override { calls << (next ? "focus next" : "focus previous"); }
    bool HoldsWord() override { return word; }
    void InsertPhraseText(const QString& t) override { calls << "insert " + t; }
    void BringToFront() override { calls << "front"; }
};

TEST(DealingKeys, EachKeyOfTheTableDoesItsOneThing)
{
    // One row per key with the exact calls it must cause; 0, 158 and 234 are not in the table and
    // must cause none.
    const struct {
        quint16 key;
        QStringList calls;
    } rows[] = {
        {dkAccept, {"run AcceptAction"}},
        {dkContact, {"run ContactAction"}},
        {dkInterrupt, {"run InterruptAction"}},
        {dkConvUp, {"talk -1"}},
        {dkConvDown, {"talk 1"}},
        {dkEndContact, {"run EndTalkAction"}},
        {dkConfirm, {"run ConfirmAction"}},
        {dkPrint, {"run PrintTalkAction"}},
        {dkPrevWorkspace, {"calls"}},
        {dkNextWorkspace, {"tickets"}},
        {dkTicket, {"run NewTicketAction"}},
        {dkCapture, {"run CaptureTradeAction"}},
        {dkBell, {"run BellAction"}},
        {dkLogoff, {"run LogoutAction"}},
        {dkPrevComponent, {"focus previous"}},
        {dkNextComponent, {"focus next"}},
        {dkAbbr, {"run AbbrAction"}},
        {dkFxt, {"front"}},
        {0, {}},
        {158, {}},
        {234, {}},
    };
    for (const auto& r : rows) {
        // A fresh recorder for each row keeps the list to that key's calls alone.
        TRecorder target;
        ExecuteDealingKey(r.key, target);
        EXPECT_EQ(target.calls, r.calls) << r.key;
    }
}

TEST(DealingKeys, DealingPhrasesNeedTheWordThenPassIt)
{
    // Each phrase key does nothing while HoldsWord is false; once it is true it inserts the phrase
    // text and then runs TransmitAction, in that order.
    for (const auto& [key, text] : {std::pair{dkNtgThere, "NTG THERE"}, {dkISell, "I SELL"}, {dkIBuy, "I BUY"}}) {
        TRecorder without;
        ExecuteDealingKey(key, without);
        EXPECT_TRUE(without.calls.isEmpty()) << text;
        TRecorder with;
        with.word = true;
        ExecuteDealingKey(key, with);
        EXPECT_EQ(with.calls, QStringList({QStringLiteral("insert ") + text, "run TransmitAction"}));
    }
}

TEST(DealingKeys, RoutedByTheActiveWindow)
{
    // dkFxt brings the window to front whatever the flags; with the first flag set, dkConfirm goes
    // to the main window; with it clear, dkEndContact cancels a modal when the second flag is set
    // and goes to the other window when only the third is, and dkContact and dkEndContact are
    // ignored when the third flag is clear.
    EXPECT_EQ(DealingKeyRoute(dkFxt, false, true, true), krBringToFront);
    EXPECT_EQ(DealingKeyRoute(dkFxt, true, false, false), krBringToFront);
    EXPECT_EQ(DealingKeyRoute(dkConfirm, true, false, false), krMainWindow);
    EXPECT_EQ(DealingKeyRoute(dkEndContact, false, true, true), krCancelModal);
    EXPECT_EQ(DealingKeyRoute(dkEndContact, false, false, true), krOtherWindow);
    EXPECT_EQ(DealingKeyRoute(dkContact, false, true, true), krOtherWindow);
    EXPECT_EQ(DealingKeyRoute(dkContact, false, true, false), krIgnore);
    EXPECT_EQ(DealingKeyRoute(dkEndContact, false, false, false), krIgnore);
}

} // namespace
