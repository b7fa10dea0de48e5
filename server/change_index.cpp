/*
 * fByChange and fMarkOf mirror each other, so each item has one mark in both maps. Touch and
 * Restore drop an item's old mark before adding its new one, and Page walks fByChange in mark
 * order.
 */
#include "server/change_index.h"

#include <algorithm>

int TChangeIndex::Touch(int no)
{
    // operator[] gives a new item mark 0, which is never in fByChange because marks start at 1.
    int& mark = fMarkOf[no];
    if (mark > 0)
        fByChange.erase(mark);
    mark = ++fSeqNum;
    fByChange.emplace(mark, no);
    return mark;
}

void TChangeIndex::Restore(int no, int mark)
{
    int& current = fMarkOf[no];
    if (current > 0)
        fByChange.erase(current);
    current = mark;
    fByChange.emplace(mark, no);
    // The number never goes back, even when an older mark is restored.
    fSeqNum = std::max(fSeqNum, mark);
}

void TChangeIndex::ContinueFrom(int seqNum)
{
    fSeqNum = std::max(fSeqNum, seqNum);
}

TChangeIndex::TPage TChangeIndex::Page(int after, int maxCount, const std::function<bool(int no)>& wanted) const
{
    TPage page;
    const int start = after <= 0 || after > fSeqNum ? 0 : after;
    auto it = fByChange.upper_bound(start);
    for (; it != fByChange.end() && int(page.Numbers.size()) < maxCount; ++it) {
        if (wanted(it->second))
            page.Numbers.push_back(it->second);
        // Address also moves past unwanted items. For marks 3, 5 and 9, all wanted, with maxCount
        // 2 from 0: the page holds the items at 3 and 5 with Address 5. Page(5) then gives 9 and
        // is the last page.
        page.Address = it->first;
    }
    page.Last = it == fByChange.end();
    // The last page reports fSeqNum, which is above its highest mark when ContinueFrom raised it.
    if (page.Last)
        page.Address = fSeqNum;
    return page;
}
