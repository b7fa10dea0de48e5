#pragma once
// A list's sequence number and which item changed at which number, so "what changed after N" is
// found without walking the unchanged items, and a long answer can be cut into pages that each
// say up to which number the dealer is now current.

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class TChangeIndex {
public:
    int SeqNum() const { return fSeqNum; }

    // Moves the number on for item `no` (new or changed); returns the new number.
    int Touch(int no);
    // The number the next Touch gives.
    int NextMark() const { return fSeqNum + 1; }
    // Takes an item with the mark it had when stored; the number continues from the highest
    // mark restored or `seqNum`, whichever is higher.
    void Restore(int no, int mark);
    void ContinueFrom(int seqNum);

    struct TPage {
        std::vector<int> Numbers; // the items, in the order they changed
        int Address = 0;          // the number the dealer holds once he has this page
        bool Last = false;
    };
    // At most `maxCount` of the wanted items changed after `after`. An `after` of 0, or one this
    // index never gave (a dealer holding the number of an earlier run), starts from the beginning.
    // The last page carries the current number.
    TPage Page(int after, int maxCount, const std::function<bool(int no)>& wanted) const;

private:
    std::map<int, int> fByChange;          // change mark -> item number
    std::unordered_map<int, int> fMarkOf; // item number -> its change mark
    int fSeqNum = 0;
};
