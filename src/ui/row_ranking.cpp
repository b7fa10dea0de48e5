/*
 * Ranks rows by a caller's comparison in bounded steps. Start sets up an identity order. Each
 * Advance call then walks the stages Runs, Merge and Rank, doing one run, one merged pair or one
 * block of ranks per loop turn and checking the time budget after each. fOrder and fBuffer swap
 * roles after every merge pass. Both are freed with the comparison once ranking is done, leaving
 * only fRanks for TakeRanks.
 */
#include "ui/row_ranking.h"

#include <QElapsedTimer>

#include <algorithm>
#include <numeric>

namespace {

// Short runs are sorted by insertion before merging starts.
constexpr int kRun = 32;

} // namespace

void TRowRanking::Start(int aRows, TLess aLess)
{
    fLess = std::move(aLess);
    // A negative count becomes zero; zero rows still pass through every stage and finish with
    // empty ranks.
    fRows = std::max(0, aRows);
    fOrder.resize(size_t(fRows));
    std::iota(fOrder.begin(), fOrder.end(), 0);
    fBuffer.assign(size_t(fRows), 0);
    fRanks.clear();
    fPos = 0;
    fWidth = kRun;
    fRank = 0;
    fStage = Stage::Runs;
}

void TRowRanking::Cancel()
{
    fStage = Stage::Idle;
    fLess = nullptr;
    fOrder = {};
    fBuffer = {};
    fRanks = {};
}

std::vector<int> TRowRanking::TakeRanks()
{
    std::vector<int> ranks = std::move(fRanks);
    Cancel();
    return ranks;
}

bool TRowRanking::Advance(int aBudgetMs)
{
    QElapsedTimer slice;
    slice.start();
    while (Running()) {
        bool passDone = false;
        switch (fStage) {
        case Stage::Runs:
            passDone = SortRun();
            if (passDone) {
                fStage = Stage::Merge;
                fPos = 0;
            }
            break;
        case Stage::Merge:
            passDone = MergePair();
            if (passDone) {
                // Every position of fBuffer is written during a pass, so swapping makes it the
                // current order and reuses the old one as the next target. With 70 rows, the runs
                // are 0-31, 32-63 and 64-69. Widths 32 and 64 give two merge passes, and width 128
                // >= 70 moves on to ranking.
                fOrder.swap(fBuffer);
                fWidth *= 2;
                fPos = 0;
                if (fWidth >= fRows) {
                    fStage = Stage::Rank;
                    fRanks.assign(size_t(fRows), 0);
                }
            }
            break;
        case Stage::Rank:
            if (RankNext()) {
                fStage = Stage::Done;
                fOrder = {};
                fBuffer = {};
                fLess = nullptr;
            }
            break;
        default:
            break;
        }
        // Checked after each step, so a zero budget still does one step per call.
        if (aBudgetMs >= 0 && Running() && slice.elapsed() >= aBudgetMs)
            return false;
    }
    return Done();
}

// One run of kRun rows sorted in place, stably.
bool TRowRanking::SortRun()
{
    const int end = std::min(fRows, fPos + kRun);
    for (int i = fPos + 1; i < end; ++i) {
        const int row = fOrder[size_t(i)];
        int j = i;
        // Strict less keeps equal rows in their incoming order, which the stable merges rely on.
        while (j > fPos && fLess(row, fOrder[size_t(j - 1)])) {
            fOrder[size_t(j)] = fOrder[size_t(j - 1)];
            --j;
        }
        fOrder[size_t(j)] = row;
    }
    fPos = end;
    return fPos >= fRows;
}

// Two neighbouring sorted runs merged into the buffer; the left one wins ties, which keeps the
// sort stable.
bool TRowRanking::MergePair()
{
    const int mid = std::min(fRows, fPos + fWidth);
    const int end = std::min(fRows, fPos + 2 * fWidth);
    int left = fPos;
    int right = mid;
    int out = fPos;
    while (left < mid && right < end) {
        if (fLess(fOrder[size_t(right)], fOrder[size_t(left)]))
            fBuffer[size_t(out++)] = fOrder[size_t(right++)];
        else
            fBuffer[size_t(out++)] = fOrder[size_t(left++)];
    }
    while (left < mid)
        fBuffer[size_t(out++)] = fOrder[size_t(left++)];
    while (right < end)
        fBuffer[size_t(out++)] = fOrder[size_t(right++)];
    fPos = end;
    return fPos >= fRows;
}

// Ranks handed out along the order, a few thousand rows per step.
bool TRowRanking::RankNext()
{
    const int end = std::min(fRows, fPos + 4096);
    for (int i = fPos; i < end; ++i) {
        // The rank only rises when the earlier row is strictly less, so equal rows share it.
        // Values 5, 3, 5 sort to rows 1, 0, 2 and get ranks 1, 0, 1 by row.
        if (i > 0 && fLess(fOrder[size_t(i - 1)], fOrder[size_t(i)]))
            ++fRank;
        fRanks[size_t(fOrder[size_t(i)])] = fRank;
    }
    fPos = end;
    return fPos >= fRows;
}
