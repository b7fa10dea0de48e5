#pragma once
// What the dealer's grid models share: custom roles, the description of a column, and the
// batching of changes that keeps large views fluid (one insertion and one ranged dataChanged per
// batch instead of one per row).

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <climits>
#include <vector>

namespace KoviRole {
enum : int {
    // Qt::UserRole on the horizontal header: the column's stable name.
    ColumnName = Qt::UserRole,
    // The value to sort and filter conditions by: numbers, times and flags as such.
    Sort = Qt::UserRole + 1,
    // The row's object (a firm index, a talk or a trade) as a pointer-sized number.
    Object,
    // The talk's new-event flag: the row is drawn in the new-event style.
    NewEvent,
    // Talks view: the background of the row when it is the focused one.
    FocusedBackground,
    // Talks view: the buttons of the row (TTalkButtons).
    Buttons,
};
}

struct TColumnDef {
    QString Name;    // the column's component name: layouts and translations key on it
    QString Caption; // English caption
    bool HiddenByDefault = false;
    // False for columns that never show and are not offered for customisation.
    bool Customizable = true;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// "dd.mm.yy hh:nn" of the grids; empty for a null time.
QString GridDateTime(const QDateTime& aTime);
QString GridDate(const QDateTime& aTime);

// Columns, header texts (translatable through setHeaderData) and the batch of pending changes.
class TGridModel : public QAbstractTableModel {
public:
    TGridModel(std::vector<TColumnDef> aColumns, QObject* parent);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    const std::vector<TColumnDef>& Columns() const { return fColumns; }
    // The column of a component name; -1 when the model has none.
    int ColumnOf(const QString& aName) const;

    // Sorting's fast path: the order of two rows by a column without building values (<0, 0,
    // >0), or kNoFastCompare where the raw values must be compared.
    static constexpr int kNoFastCompare = INT_MIN;
    virtual int CompareRows(int aRowA, int aRowB, int aColumn) const;

    // The language changed: every cell's shown text may have (the raw values did not).
    void AnnounceTextsChanged();

    // Changes between these two reach the views as one notification; batches nest.
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return fBatchDepth > 0; }

protected:
    // A row's cells changed: notified now, or at the batch's end together with the others.
    void RowChanged(int aRow);
    // Rows appended behind the last shown one, notified when the batch ends.
    virtual int PendingRowCount() const { return 0; }
    virtual void CommitPendingRows() {}
    void FlushBatch();

private:
    std::vector<TColumnDef> fColumns;
    std::vector<QString> fCaptions;
    std::vector<QString> fHints;
    int fBatchDepth = 0;
    int fDirtyFirst = -1;
    int fDirtyLast = -1;
};
