// The grid models of the main window: Qt's model checks under inserts, batches, replacements and
// resets; the rules of labels, buttons and status words; sorting by raw values, the find text and
// column conditions of the proxy.
#include "../core/talk_fixture.h"

#include "core/trade.h"
#include "protocol/data_bodies_trades.h"
#include "protocol/recording_listener.h"
#include "ui/blotter_model.h"
#include "ui/firms_model.h"
#include "ui/row_ranking.h"
#include "ui/talks_model.h"
#include "ui/trades_model.h"
#include "ui/view_filter_proxy.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace {

using Tester = QAbstractItemModelTester;
// The tester reports a broken model check through qFatal, so the first violation stops the run
// instead of being logged and passed over.
constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

// Builds a ticketed trade whose talk number is the trade number modulo 3. For example, trade 9
// gets talk 0, trade 10 gets talk 1 and trade 2 gets talk 2. An empty text leaves the status text
// empty but still fills the user name.
std::unique_ptr<TKoviChatTrade> Trade(int no, TKoviTradeStatus status = trExtracted, const QString& text = {})
{
    auto trade = std::make_unique<TKoviChatTrade>();
    TCMTradeTable record;
    record.TradeNo = no;
    record.Status = TradeStatusLetter(status);
    record.TalkNo = no % 3;
    record.UserName = text.isEmpty() ? QStringLiteral("Petrov") : text;
    record.CpFirmShort = QStringLiteral("VOLGA");
    record.StatusText = text;
    trade->SetFromRecord(record, nullptr, nullptr);
    trade->SetTradeNo(no);
    trade->SetTalk(record.TalkNo, nullptr);
    // The trades test below shows that a trade without a ticket gets no row, so every trade built
    // here is eligible to be shown.
    trade->SetHasTicket(true);
    return trade;
}

// Confirmed trades numbered from 1 whose texts repeat and tie: rows that compare equal must keep
// the order a plain stable sort gives them.
void AddTyingTrades(TTradesModel& model, std::vector<std::unique_ptr<TKoviChatTrade>>& trades, int count)
{
    // Index i takes texts[i % 5], so trades 2 and 4 both read "a", as do trades 7 and 9. Every
    // fifth trade has an empty text, which gives many equal sort keys.
    const QStringList texts = {"b", "a", "c", "a", ""};
    for (int i = 0; i < count; ++i) {
        trades.push_back(Trade(i + 1, trConfirmed, texts[i % texts.size()]));
        model.RefreshTrade(trades.back().get());
    }
}

// Reads one column row by row in the model's current order, so a proxy's sorted and filtered
// result can be compared as a single list.
QStringList Column(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, column).data(role).toString();
    return values;
}

} // namespace

TEST(GridRules, IncomingCallsAreLetteredFromTheTopThenFromTheSpaceCharacter)
{
    EXPECT_EQ(IncomingCallLetter(0), QChar(u'A'));
    EXPECT_EQ(IncomingCallLetter(25), QChar(u'Z'));
    // After Z the letters continue through the character codes from the space, so 26 gives ' ' and
    // 27 gives '!'.
    EXPECT_EQ(IncomingCallLetter(26), QChar(u' '));
    EXPECT_EQ(IncomingCallLetter(27), QChar(u'!'));

    TTalksModel model;
    Tester tester(&model, kFatal);
    // From the bottom up: ringing here, ringing there, running, ringing here ... (30 rows).
    const std::vector<std::pair<TTalkState, TDirection>> kinds = {
        {tsCall, dIncoming}, {tsCall, dOutgoing}, {tsTalk, dIncoming}};
    // InsertTop puts each new row at row 0, so the last inserted row ends up on top. Only the ten
    // incoming calls in state tsCall ring here.
    for (int i = 0; i < 30; ++i) {
        TTalkRow row;
        row.State = kinds[i % 3].first;
        row.Direction = kinds[i % 3].second;
        row.LastPhrase = QStringLiteral("phrase %1").arg(i);
        model.InsertTop(row);
    }
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    RelabelIncomingCalls(model);
    // The whole relabelling must reach views as a single dataChanged, not as one notice per row.
    EXPECT_EQ(changed.count(), 1) << "one notice for the whole relabelling";
    QStringList ringing, others;
    for (int i = 0; i < model.rowCount(); ++i)
        (model.Row(i)->IsRingingHere() ? ringing : others) << model.Row(i)->LastPhrase;
    ASSERT_EQ(ringing.size(), 10);
    EXPECT_EQ(ringing.first(), QStringLiteral("[A] Incoming call"));
    EXPECT_EQ(ringing.last(), QStringLiteral("[J] Incoming call"));
    for (const QString& text : others)
        EXPECT_TRUE(text.startsWith(QStringLiteral("phrase"))) << text.toStdString();

    // Twenty more ringing rows make thirty in all, which pushes the lettering past Z: the 27th
    // ringing row from the top is shown as "[ ]".
    for (int i = 0; i < 20; ++i) {
        TTalkRow row;
        row.State = tsCall;
        row.Direction = dIncoming;
        model.InsertTop(row);
    }
    RelabelIncomingCalls(model);
    ringing.clear();
    for (int i = 0; i < model.rowCount(); ++i)
        if (model.Row(i)->IsRingingHere())
            ringing << model.Row(i)->LastPhrase;
    ASSERT_EQ(ringing.size(), 30);
    EXPECT_EQ(ringing[25], QStringLiteral("[Z] Incoming call"));
    EXPECT_EQ(ringing[26], QStringLiteral("[ ] Incoming call"));
    EXPECT_EQ(ringing[27], QStringLiteral("[!] Incoming call"));
}

TEST(GridRules, ButtonsFollowConnectionStateDirectionOwnershipAndWord)
{
    struct TCase {
        bool Connected;
        TTalkState State;
        TDirection Direction;
        bool Mine, Word;
        TTalkButtons Expected;
    };
    // A disconnected state, a talk that is not mine, and a finished or rejected talk all give
    // tbMoveToBlotter. Otherwise the state, direction and word pick the buttons.
    const TCase cases[] = {
        {true, tsCall, dIncoming, true, false, tbAnswerHangUp},
        {true, tsCall, dOutgoing, true, false, tbHangUpCall},
        {true, tsTalk, dOutgoing, true, true, tbHangUpSend},
        {true, tsTalk, dIncoming, true, false, tbHangUpRecv},
        {true, tsTalk, dIncoming, false, true, tbMoveToBlotter},
        {true, tsIsFinished, dIncoming, true, true, tbMoveToBlotter},
        {true, tsIsRejected, dIncoming, true, false, tbMoveToBlotter},
        {false, tsCall, dIncoming, true, false, tbMoveToBlotter},
        {false, tsTalk, dOutgoing, true, true, tbMoveToBlotter},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TalkButtonsFor(c.Connected, c.State, c.Direction, c.Mine, c.Word), c.Expected)
            << int(c.State) << ' ' << int(c.Direction) << ' ' << c.Connected << c.Mine << c.Word;
    EXPECT_EQ(TalkRowColor(true, true), QColor(0x6A, 0x6F, 0xAF));
    EXPECT_EQ(TalkRowColor(false, false), QColor(0xCD, 0x76, 0x0C));
}

TEST(GridRules, BlotterStatusWordsByStateAndConfirmation)
{
    TTalkFixture f;
    struct TCase {
        TTalkState State;
        TConfirmationStatus Confirmation;
        const char* Word;
        const char* Shown;
    };
    // The confirmation set decides the word only together with the state. A call with our
    // agreement is still "Call", while a finished talk with only our agreement reads "Withdraw".
    // Init and interrupted talks give empty words.
    const TCase cases[] = {
        {tsCall, {ctWeAgreed}, "Call", "Call..."},
        {tsTalk, {ctWeAgreed, ctTheyAgreed}, "Deal", "Deal"},
        {tsTalk, {ctTheyAgreed}, "Confirm", "Confirmation..."},
        {tsTalk, {}, "Talk", "Negotiation..."},
        {tsIsFinished, {ctWeAgreed, ctTheyAgreed}, "Deal", "Deal"},
        {tsIsFinished, {ctWeAgreed}, "Withdraw", "Withdrawn"},
        {tsIsFinished, {}, "Finish", "Finished"},
        {tsIsRejected, {ctWeAgreed}, "Reject", "Call rejected"},
        {tsIsCancelled, {}, "Cancel", "Call cancelled"},
        {tsInit, {}, "", ""},
        {tsIsInterrupted, {ctTheyAgreed}, "", ""},
    };
    for (const TCase& c : cases) {
        auto talk = f.Talk();
        talk->SetState(c.State);
        talk->SetConfirmationStatus(c.Confirmation);
        EXPECT_EQ(BlotterStatusWord(*talk), QLatin1String(c.Word)) << int(c.State);
        // The shown text is derived from the word alone, so each word has exactly one shown form,
        // for example "Confirm" is shown as "Confirmation...".
        EXPECT_EQ(BlotterStatusText(BlotterStatusWord(*talk)), QLatin1String(c.Shown)) << int(c.State);
    }
    EXPECT_EQ(TradeStatusText(trOrderPlaced), QStringLiteral("Order placed"));
    EXPECT_EQ(TradeStatusText(trWithdrawingOrder), QStringLiteral("Withdrawing order..."));
    EXPECT_EQ(TradeStatusText(trUnknown), QString());
    // An unknown status, or a code outside the enum such as 99, gives an empty text rather than
    // failing.
    EXPECT_EQ(TradeStatusText(99), QString());
    EXPECT_EQ(TradeTalkNumber(0), QString());
    // Talk 0 means no talk and shows as empty. Other numbers are zero-padded to ten digits after
    // "ZU", so 42 becomes ZU0000000042.
    EXPECT_EQ(TradeTalkNumber(42), QStringLiteral("ZU0000000042"));
}

TEST(GridModels, TalksModelSurvivesInsertsReplacementsAndRemovals)
{
    TTalkFixture f;
    TTalksModel model;
    Tester tester(&model, kFatal);
    std::vector<std::unique_ptr<TKoviChatTalk>> talks;
    for (int i = 0; i < 5; ++i) {
        talks.push_back(f.Talk(i % 2 ? dIncoming : dOutgoing));
        // Each subject is 500 characters long, so the later check can confirm the cell returns the
        // text without truncating it.
        talks.back()->SetSubject(QString(500, QChar(u'a' + i)));
        model.InsertTop(TTalkRow::From(*talks.back(), true));
    }
    EXPECT_EQ(model.RowOf(talks[4].get()), 0);
    // Newest rows are on top, so the last talk inserted is at row 0 and the first is at row 4.
    EXPECT_EQ(model.RowOf(talks[0].get()), 4);
    talks[2]->SetState(tsIsFinished);
    // ReplaceRow keeps the row's place and its talk, but the buttons are worked out again. Here
    // the finished talk drops to tbMoveToBlotter.
    model.ReplaceRow(2, TTalkRow::From(*talks[2], true));
    EXPECT_EQ(model.TalkAt(2), talks[2].get());
    EXPECT_EQ(model.index(2, tvBtns).data(KoviRole::Buttons).toInt(), int(tbMoveToBlotter));
    EXPECT_EQ(model.index(2, tvSubject).data().toString().size(), 500);
    model.RemoveRow(0);
    // Removing row 99, which does not exist, changes nothing: the count stays at four after the
    // earlier removal of row 0.
    model.RemoveRow(99);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.RowOf(talks[4].get()), -1);
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(GridModels, BatchedRowsArriveInOneInsertionAndOneChangeNotice)
{
    TTalkFixture f;
    TBlotterModel model;
    Tester tester(&model, kFatal);
    std::vector<std::unique_ptr<TKoviChatTalk>> talks;
    for (int i = 0; i < 1000; ++i) {
        talks.push_back(f.Talk());
        talks.back()->SetTalkID(i + 1);
    }
    auto unnumbered = f.Talk();
    // A talk numbered -1 and a null talk are both refreshed during the batch. The count of 1000
    // afterwards shows that neither adds a row.
    unnumbered->SetTalkID(-1);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.BeginBatch();
    for (const auto& talk : talks)
        model.RefreshTalk(talk.get());
    model.RefreshTalk(unnumbered.get());
    model.RefreshTalk(nullptr);
    // Rows refreshed inside a batch are held back until EndBatch, and then they arrive as one
    // rowsInserted with no dataChanged.
    EXPECT_EQ(model.rowCount(), 0) << "nothing shows before the batch ends";
    model.EndBatch();
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(changed.count(), 0);

    model.BeginBatch();
    // This refreshes rows 100, 107 and so on up to 898, the last step below 900. The single notice
    // spans from the first touched row to the last one, not just the rows that were touched.
    for (int i = 100; i < 900; i += 7)
        model.RefreshTalk(talks[i].get());
    model.EndBatch();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 100);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 898);

    // Outside a batch each refresh is seen at once.
    model.RefreshTalk(talks[5].get());
    EXPECT_EQ(changed.count(), 2);
    // Row 0 belongs to the talk with ID 1, so rows keep the order in which the talks were first
    // refreshed. The ID is shown in the same padded form as trade talk numbers.
    EXPECT_EQ(model.index(0, bcID).data().toString(), QStringLiteral("ZU0000000001"));
    // The object role hands back the talk's address as a quintptr, which lets a view find the talk
    // behind a row.
    EXPECT_EQ(model.index(0, model.ObjectColumn()).data(KoviRole::Object).value<quintptr>(), quintptr(talks[0].get()));
    model.Clear();
    EXPECT_EQ(model.RowOf(talks[0].get()), -1);
}

TEST(GridModels, TradesSortByRawNumbersAndSkipTradesWithoutTicketOrNumber)
{
    TTradesModel model;
    Tester tester(&model, kFatal);
    std::vector<std::unique_ptr<TKoviChatTrade>> trades;
    for (int no : {9, 10, 2, 100})
        trades.push_back(Trade(no));
    // Trade -1 has no usable number and trade 50 loses its ticket, so of six trades only four
    // show.
    trades.push_back(Trade(-1));
    trades.push_back(Trade(50));
    trades.back()->SetHasTicket(false);
    for (const auto& trade : trades)
        model.RefreshTrade(trade.get());
    EXPECT_EQ(model.rowCount(), 4);

    TViewFilterProxy proxy;
    Tester proxyTester(&proxy, kFatal);
    proxy.setSourceModel(&model);
    // Sorting uses the raw numbers, not the shown text. As text "9" would come before "100" in
    // descending order, but here 100 comes first.
    proxy.sort(tcID, Qt::DescendingOrder);
    EXPECT_EQ(Column(proxy, tcID), (QStringList{"100", "10", "9", "2"}));
    // These are the talk numbers of trades 100, 10, 9 and 2, which are 1, 1, 0 and 2 as taken
    // modulo 3 in Trade. Talk 0 shows as empty.
    EXPECT_EQ(Column(proxy, tcTalkNo), (QStringList{"ZU0000000001", "ZU0000000001", "", "ZU0000000002"}));

    // A row added while sorting is suspended takes its place when sorting resumes.
    proxy.SuspendSorting();
    trades.push_back(Trade(55));
    model.RefreshTrade(trades.back().get());
    // Trade 55 is appended to the source model while sorting is suspended. Resuming places it
    // between 100 and 10.
    proxy.ResumeSorting();
    EXPECT_EQ(Column(proxy, tcID), (QStringList{"100", "55", "10", "9", "2"}));
}

TEST(GridModels, FindTextWaitsForTheTypingToPauseAndConditionsFilterByRawValue)
{
    TFirmsModel model;
    Tester tester(&model, kFatal);
    const auto fill = [&model](const QStringList& names) {
        // BeginUpdate gets the new row count, each SetFirmInfo fills one index, and EndUpdate
        // closes the update. Firms at even indexes are online.
        model.BeginUpdate(int(names.size()));
        for (int i = 0; i < names.size(); ++i)
            model.SetFirmInfo(i, {i % 2 == 0, false, QStringLiteral("ID%1").arg(i), names[i] + " Bank", names[i]});
        model.EndUpdate();
    };
    fill({"VOLGA", "SEVB", "ALFA", "VOLKOV"});
    TViewFilterProxy proxy;
    Tester proxyTester(&proxy, kFatal);
    proxy.setSourceModel(&model);
    proxy.SetFindDelay(30);
    proxy.SetSearchColumns({fcName, fcFullName});
    proxy.sort(fcName);

    proxy.SetFindText(QStringLiteral("vol"));
    // With a 30 ms delay the find text is not applied yet, so all four firms stay visible until
    // the typing pauses.
    EXPECT_EQ(proxy.rowCount(), 4) << "not applied while typing";
    // The match ignores case, so "vol" keeps VOLGA and VOLKOV and drops SEVB and ALFA.
    EXPECT_TRUE(PumpUntil([&] { return proxy.rowCount() == 2; }, 2000));
    EXPECT_EQ(Column(proxy, fcName), (QStringList{"VOLGA", "VOLKOV"}));

    // The firm list changes under an active find.
    fill({"ALFA", "VOLGA", "NEWVOL", "SEVB", "VOLGOBANK"});
    // After the refill the active find is applied again to the new rows, and the result stays
    // sorted by name.
    EXPECT_EQ(Column(proxy, fcName), (QStringList{"NEWVOL", "VOLGA", "VOLGOBANK"}));
    model.SetFirmOnline(2, false);
    // Index 7 is past the end of the list, and the row count of six checked later shows that this
    // call adds no row. SetFirmInfo at index 5 does add one.
    model.SetFirmOnline(7, true);
    model.SetFirmInfo(5, {true, false, "ID5", "Late Bank", "VOLLATE"});
    EXPECT_EQ(Column(proxy, fcName), (QStringList{"NEWVOL", "VOLGA", "VOLGOBANK", "VOLLATE"}));

    // Online only: the status column's raw value.
    proxy.SetColumnCondition(fcOnline, {true});
    // The condition is tested against the column's raw value. At this point only VOLGOBANK and
    // VOLLATE are both online and match "vol", because NEWVOL was just set offline.
    EXPECT_EQ(Column(proxy, fcName), (QStringList{"VOLGOBANK", "VOLLATE"}));
    proxy.SetFindText(QString());
    // ApplyFindText applies the empty text at once, so the result is checked without waiting out
    // the find delay.
    proxy.ApplyFindText();
    EXPECT_EQ(Column(proxy, fcName), (QStringList{"ALFA", "VOLGOBANK", "VOLLATE"}));
    proxy.ClearColumnConditions();
    EXPECT_EQ(proxy.rowCount(), 6);
    // The online column shows words, which here means ALFA at index 0 is online and VOLGA at index
    // 1 is offline.
    EXPECT_EQ(model.index(0, fcOnline).data().toString(), QStringLiteral("Online"));
    EXPECT_EQ(model.index(1, fcOnline).data().toString(), QStringLiteral("Offline"));
}

TEST(GridModels, TheSearchCacheFindsWhatAPlainSearchFindsAsTextsAndRowsChange)
{
    TTradesModel model;
    std::vector<std::unique_ptr<TKoviChatTrade>> trades;
    // Each text is a word followed by the row's index. The words include a non-Latin one, a
    // mixed-case one and an empty one, so matching is tested across scripts and cases.
    const QStringList words = {"volga", "Волга", "vostok", "alfa", "VOLKOV", ""};
    for (int i = 0; i < 60; ++i) {
        trades.push_back(Trade(i + 1, trConfirmed, words[i % words.size()] + QString::number(i)));
        model.RefreshTrade(trades.back().get());
    }
    TViewFilterProxy cached, plain;
    Tester tester(&cached, kFatal);
    cached.setSourceModel(&model);
    plain.setSourceModel(&model);
    cached.SetFindDelay(0);
    plain.SetFindDelay(0);
    cached.SetSearchCache(true);
    for (auto* proxy : {&cached, &plain}) {
        proxy->SetSearchColumns({tcStatusText});
        proxy->sort(tcID);
    }
    const auto same = [&](const char* step) {
        EXPECT_EQ(Column(cached, tcID), Column(plain, tcID)) << step;
    };
    // The texts narrow, switch script, widen back to empty, change case and narrow again. At each
    // step the cached proxy must find exactly what the uncached one finds.
    for (const char* text : {"v", "vo", "vol", "волг", "вол", "в", "", "VOL", "volk"}) {
        cached.SetFindText(QString::fromUtf8(text));
        plain.SetFindText(QString::fromUtf8(text));
        same(text);
    }
    // A row that did not match "vol" is changed to match "volk" while the text is being typed.
    cached.SetFindText(QStringLiteral("vol"));
    plain.SetFindText(QStringLiteral("vol"));
    TCMTradeTable record;
    record.TradeNo = 4;
    record.StatusText = QStringLiteral("VOLKOVA");
    // Trade 4 read "alfa3" and did not match "vol". Now it matches, so narrowing to "volk" must
    // not reuse the earlier "vol" result that left it out.
    trades[3]->SetFromRecord(record, nullptr, nullptr);
    model.RefreshTrade(trades[3].get());
    cached.SetFindText(QStringLiteral("volk"));
    plain.SetFindText(QStringLiteral("volk"));
    same("after the change");
    EXPECT_TRUE(Column(cached, tcID).contains(QStringLiteral("4")));
    // New rows arrive under an active find.
    trades.push_back(Trade(100, trConfirmed, QStringLiteral("volkswagen")));
    model.RefreshTrade(trades.back().get());
    same("after a new row");
    EXPECT_TRUE(Column(cached, tcID).contains(QStringLiteral("100")));
}

TEST(GridModels, KnownSortPlacesOrderRowsAsAPlainSortDoesAsRowsChange)
{
    TTradesModel model;
    std::vector<std::unique_ptr<TKoviChatTrade>> trades;
    AddTyingTrades(model, trades, 40);
    TViewFilterProxy cached, plain;
    Tester tester(&cached, kFatal);
    cached.setSourceModel(&model);
    plain.setSourceModel(&model);
    cached.SetSearchCache(true);
    for (auto* proxy : {&cached, &plain}) {
        proxy->SetFindDelay(0);
        proxy->SetSearchColumns({tcStatusText});
        proxy->sort(tcStatusText, Qt::DescendingOrder);
    }
    const auto type = [&](const char* text) {
        cached.SetFindText(QString::fromUtf8(text));
        plain.SetFindText(QString::fromUtf8(text));
        EXPECT_EQ(Column(cached, tcID), Column(plain, tcID)) << text;
    };
    type("a");
    // One find is enough for the cached proxy to have its sort ranks worked out for the current
    // column.
    EXPECT_TRUE(cached.SortRanksReady());
    type("");
    // A row's sort value changes after the places were worked out: it moves as in a plain sort.
    TCMTradeTable record;
    record.TradeNo = 2;
    record.StatusText = QStringLiteral("z");
    trades[1]->SetFromRecord(record, nullptr, nullptr);
    // Trade 2 now reads "z", which is the largest text, so in descending order it must move to the
    // top even though its place had already been ranked.
    model.RefreshTrade(trades[1].get());
    EXPECT_EQ(Column(cached, tcID), Column(plain, tcID)) << "after the change";
    EXPECT_EQ(Column(cached, tcID).first(), QStringLiteral("2"));
    type("z");
    type("");
    // Sorted by another column, the places are worked out again.
    cached.sort(tcID, Qt::AscendingOrder);
    plain.sort(tcID, Qt::AscendingOrder);
    type("b");
    EXPECT_TRUE(cached.SortRanksReady());
    type("");
}

TEST(GridModels, RankingInSlicesGivesTheRanksOfAStableSort)
{
    std::mt19937 random(7);
    // Sizes around the merge sort's run length and its powers of two, with many ties.
    for (const int rows : {0, 1, 2, 31, 32, 33, 64, 65, 1000, 4099}) {
        std::vector<int> values(static_cast<size_t>(rows));
        for (int& value : values)
            value = int(random() % std::max(1, rows / 4));
        const auto less = [&](int a, int b) { return values[size_t(a)] < values[size_t(b)]; };
        std::vector<int> order(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i)
            order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(), less);
        std::vector<int> expected(static_cast<size_t>(rows));
        // Expected ranks are dense: equal values share a rank, and the rank grows by one at each
        // strict step. For example, values {5,3,5} give ranks {1,0,1}.
        for (int i = 0, rank = 0; i < rows; ++i) {
            if (i > 0 && less(order[size_t(i - 1)], order[size_t(i)]))
                ++rank;
            expected[size_t(order[size_t(i)])] = rank;
        }
        TRowRanking ranking;
        // A ranking restarted halfway forgets its first attempt.
        ranking.Start(rows, [](int a, int b) { return a > b; });
        ranking.Advance(0);
        ranking.Start(rows, less);
        int steps = 0;
        // Advance returns true once the ranking is finished. Even with a budget of 0 each call
        // makes progress, and the calls that return false are counted as slices.
        while (!ranking.Advance(0))
            ++steps;
        ASSERT_TRUE(ranking.Done()) << rows;
        EXPECT_EQ(ranking.TakeRanks(), expected) << rows;
        EXPECT_FALSE(ranking.Running());
        // A thousand rows or more must need more than ten slices, which shows the work really is
        // split rather than done in one call.
        if (rows >= 1000) {
            EXPECT_GT(steps, 10) << "worked in one go: " << rows;
        }
    }
}

TEST(GridModels, PlacesWorkedOutAtIdleAreDroppedWhenARowChangesHalfway)
{
    TTradesModel model;
    std::vector<std::unique_ptr<TKoviChatTrade>> trades;
    AddTyingTrades(model, trades, 1000);
    // Turns of the event loop until the condition holds.
    const auto turnUntil = [](const std::function<bool()>& done) {
        for (int turn = 0; turn < 100000 && !done(); ++turn)
            QCoreApplication::processEvents();
        return done();
    };
    TViewFilterProxy cached, plain;
    cached.setSourceModel(&model);
    plain.setSourceModel(&model);
    for (auto* proxy : {&cached, &plain}) {
        proxy->SetFindDelay(0);
        proxy->SetSearchColumns({tcStatusText});
        proxy->sort(tcStatusText, Qt::AscendingOrder);
    }
    // The smallest idle slice keeps the ranking unfinished across several turns, so the row can be
    // changed while the ranking is still pending.
    cached.SetIdleSliceMs(0);
    cached.SetSearchCache(true);
    ASSERT_TRUE(turnUntil([&] { return cached.SortRanksPending(); }));
    // A row's sort value changes in the middle of the idle ranking.
    TCMTradeTable record;
    record.TradeNo = 5;
    record.StatusText = QStringLiteral("aa");
    trades[4]->SetFromRecord(record, nullptr, nullptr);
    // Trade 5's text changes from empty to "aa" while the ranking is half done. The partial ranks
    // are dropped, and the ranking that completes afterwards must match a plain sort.
    model.RefreshTrade(trades[4].get());
    ASSERT_TRUE(turnUntil([&] { return cached.SearchCacheReady(); }));
    EXPECT_TRUE(cached.SortRanksReady());
    for (const char* text : {"a", ""}) {
        cached.SetFindText(QString::fromUtf8(text));
        plain.SetFindText(QString::fromUtf8(text));
        EXPECT_EQ(Column(cached, tcID), Column(plain, tcID)) << text;
    }
}
