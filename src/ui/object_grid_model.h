#pragma once
// A grid whose rows are objects the manager owns (talks of the blotter, trades of the tickets
// view), read live when a cell is drawn, so that a session of a hundred thousand trades is held
// once. Rows are only appended (the view sorts), found again through a hash, and arrive in
// batches: rows added inside a batch are inserted in one go at its end.
//
// The rows point into the manager's lists: whoever owns the model empties it before the manager
// frees those objects (at each new session and at shutdown).

#include "ui/view_columns.h"

#include <QHash>

class TObjectGridModel : public TGridModel {
public:
    TObjectGridModel(std::vector<TColumnDef> aColumns, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The row of an object, counting rows still pending in the batch; -1 when absent.
    int RowOf(const void* aObject) const;
    const void* ObjectAt(int aRow) const;
    // Adds the object when new, else marks its row changed; returns its row.
    int Refresh(const void* aObject);
    void Clear();
    int CompareRows(int aRowA, int aRowB, int aColumn) const override;
    // Every object, shown and pending.
    int ObjectCount() const { return int(fObjects.size()); }

protected:
    virtual QVariant CellData(const void* aObject, int aColumn, int aRole) const = 0;
    virtual int CompareObjects(const void*, const void*, int) const { return kNoFastCompare; }
    int PendingRowCount() const override { return int(fObjects.size()) - fShown; }
    void CommitPendingRows() override { fShown = int(fObjects.size()); }

private:
    std::vector<const void*> fObjects;
    QHash<const void*, int> fRows;
    int fShown = 0; // rows the views know about
};
