#pragma once
// Each row's place in the order of one comparison, worked out a slice at a time: a stable
// bottom-up merge sort that can stop after any merge and go on at the next turn of the event loop,
// so that ranking a hundred thousand rows never holds the window for longer than one slice.
// Rows that compare equal share a rank, so ordering any subset by rank gives the order a stable
// sort by the comparison itself would give.

#include <functional>
#include <vector>

class TRowRanking {
public:
    using TLess = std::function<bool(int, int)>;

    // Forgets any ranking in progress and starts ranking rows 0..aRows-1.
    void Start(int aRows, TLess aLess);
    // Works until done or until about aBudgetMs have passed (a negative budget: until done).
    // True when the ranks are complete.
    bool Advance(int aBudgetMs);
    void Cancel();

    bool Running() const { return fStage != Stage::Idle && fStage != Stage::Done; }
    bool Done() const { return fStage == Stage::Done; }
    // By row, once Done(); the ranking is idle again afterwards.
    std::vector<int> TakeRanks();

private:
    enum class Stage { Idle, Runs, Merge, Rank, Done };

    bool SortRun();
    bool MergePair();
    bool RankNext();

    TLess fLess;
    Stage fStage = Stage::Idle;
    int fRows = 0;
    int fPos = 0;   // where the current pass has got to
    int fWidth = 0; // of the sorted runs being merged
    std::vector<int> fOrder;
    std::vector<int> fBuffer;
    std::vector<int> fRanks;
    int fRank = 0;
};
