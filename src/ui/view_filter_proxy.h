#pragma once
// Sorting, the find text and the column conditions of a grid. Sorting reads the raw values of the
// model (KoviRole::Sort); the find text matches the shown text of the searched columns, letter
// case ignored, and is applied a moment after the last keystroke; a column condition keeps the
// rows whose raw value is one of the accepted ones.

#include "ui/row_ranking.h"

#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVariant>

#include <vector>

class TGridModel;

class TViewFilterProxy : public QSortFilterProxyModel {
public:
    explicit TViewFilterProxy(QObject* parent = nullptr);

    // The find text as typed; applied after the delay (0 applies at once).
    void SetFindText(const QString& aText);
    // Applies a pending find text now.
    void ApplyFindText();
    const QString& FindText() const { return fAppliedText; }
    void SetFindDelay(int ms) { fDelay.setInterval(ms); }
    // The source columns the find text looks at; empty: every column.
    void SetSearchColumns(std::vector<int> aColumns);

    // Keeps the rows whose raw value in that column is one of the values; no values drops the
    // condition.
    void SetColumnCondition(int aColumn, const QVariantList& aValues);
    void ClearColumnConditions();
    bool HasColumnConditions() const { return !fConditions.isEmpty(); }
    bool HasColumnCondition(int aColumn) const { return fConditions.contains(aColumn); }

    // Bulk loads: the order is restored once, at the end, instead of on every row.
    void SuspendSorting();
    void ResumeSorting();

    // Large grids keep each row's searched text, lower-cased, built at idle time in slices after
    // rows arrive, so that a keystroke compares bytes instead of formatting every cell again.
    void SetSearchCache(bool aOn);
    // Every row's searched text is built.
    bool SearchCacheReady() const { return !fCacheOn || !fPrefill.isActive(); }
    // Each row's place in the order of the sort column is known (kept with the search cache, from
    // when the rows stop changing until they change again): a keystroke that brings rows back
    // orders them by comparing two numbers instead of two cells.
    bool SortRanksReady() const { return fRankColumn >= 0 && fRankColumn == sortColumn(); }
    bool SortRanksPending() const { return fRanking.Running(); }
    // The longest turn of idle work (texts, ranks); 0: one step a turn (tests).
    void SetIdleSliceMs(int ms) { fIdleSliceMs = ms; }

    void setSourceModel(QAbstractItemModel* sourceModel) override;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
    bool lessThan(const QModelIndex& source_left, const QModelIndex& source_right) const override;

private:
    bool MatchesFind(int aRow) const;
    QString RowText(int aRow) const;
    const QByteArray& Haystack(int aRow) const;
    void DropCache(int aFirst, int aLast);
    void DropAllCache();
    void PrefillSlice();
    // Ranks every source row by the sort column (equal values share a rank); stale from the next
    // change of the rows. At idle the ranking goes a slice at a time; a keystroke finishes it.
    void BuildSortRanks();
    void StartSortRanks();
    bool AdvanceSortRanks(int aBudgetMs);
    void DropSortRanks();

    QTimer fDelay;
    QString fTypedText;
    QString fAppliedText;
    std::vector<int> fSearchColumns;
    QHash<int, QSet<QString>> fConditions; // raw values as text
    int fSuspended = 0;

    const TGridModel* fGridModel = nullptr; // the source, when it has the sorting's fast path
    bool fCacheOn = false;
    mutable std::vector<QByteArray> fHaystacks; // by source row; null: not built
    // The find text's verdict per source row for fMatchedText: -1 unknown, 0 no, 1 yes. A longer
    // text that contains it can only match rows that matched it.
    mutable std::vector<signed char> fMatched;
    mutable QString fMatchedText;
    QByteArray fNeedle;
    QTimer fPrefill;
    int fPrefillRow = 0;
    std::vector<int> fRanks; // by source row, valid for fRankColumn
    int fRankColumn = -1;
    TRowRanking fRanking;
    int fRankingColumn = -1;
    int fIdleSliceMs = 8;
};
