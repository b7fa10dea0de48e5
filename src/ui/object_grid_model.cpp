/*
 * Maps grid rows to object pointers. fObjects keeps them in append order and fRows finds the row
 * of an object. fShown counts the rows views already know; the rest wait for a batch to commit.
 */
#include "ui/object_grid_model.h"

TObjectGridModel::TObjectGridModel(std::vector<TColumnDef> aColumns, QObject* parent)
    : TGridModel(std::move(aColumns), parent)
{
}

int TObjectGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : fShown;
}

QVariant TObjectGridModel::data(const QModelIndex& index, int role) const
{
    // rowCount is fShown, so a valid index never reaches pending objects.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const void* object = fObjects[index.row()];
    if (role == KoviRole::Object)
        return QVariant::fromValue(quintptr(object));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Columns()[index.column()].Alignment);
    return CellData(object, index.column(), role);
}

int TObjectGridModel::RowOf(const void* aObject) const
{
    return fRows.value(aObject, -1);
}

const void* TObjectGridModel::ObjectAt(int aRow) const
{
    return aRow >= 0 && aRow < int(fObjects.size()) ? fObjects[aRow] : nullptr;
}

int TObjectGridModel::Refresh(const void* aObject)
{
    int row = RowOf(aObject);
    if (row >= 0) {
        RowChanged(row);
        return row;
    }
    row = int(fObjects.size());
    fObjects.push_back(aObject);
    fRows.insert(aObject, row);
    // Outside a batch the new row is flushed at once; inside one it stays pending until the batch
    // ends.
    if (!InBatch())
        FlushBatch();
    return row;
}

void TObjectGridModel::Clear()
{
    beginResetModel();
    fObjects.clear();
    fRows.clear();
    fShown = 0;
    endResetModel();
}

int TObjectGridModel::CompareRows(int aRowA, int aRowB, int aColumn) const
{
    const void* a = ObjectAt(aRowA);
    const void* b = ObjectAt(aRowB);
    // An out-of-range row gives kNoFastCompare, as does the default CompareObjects.
    return a && b ? CompareObjects(a, b, aColumn) : kNoFastCompare;
}
