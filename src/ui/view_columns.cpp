/*
 * Shared grid model base: it holds the column definitions, captions and tooltips that can be
 * changed at run time, looks up columns by name, and batches notices. Row changes and appended
 * rows made between BeginBatch and EndBatch are announced once, when the outermost EndBatch runs
 * FlushBatch. GridDateTime and GridDate format cell dates.
 */
#include "ui/view_columns.h"

QString GridDateTime(const QDateTime& aTime)
{
    // An invalid time gives an empty cell; hh without AM/PM is the 24-hour clock.
    return aTime.isValid() ? aTime.toString(QStringLiteral("dd.MM.yy hh:mm")) : QString();
}

QString GridDate(const QDateTime& aTime)
{
    return aTime.isValid() ? aTime.toString(QStringLiteral("dd.MM.yy")) : QString();
}

TGridModel::TGridModel(std::vector<TColumnDef> aColumns, QObject* parent)
    : QAbstractTableModel(parent), fColumns(std::move(aColumns))
{
    for (const TColumnDef& column : fColumns)
        fCaptions.push_back(column.Caption);
    // Tooltips start empty, one per column, so a section in range always indexes fHints safely.
    fHints.resize(fColumns.size());
}

int TGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fColumns.size());
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(fColumns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return fCaptions[section];
    case Qt::ToolTipRole: return fHints[section].isEmpty() ? QVariant() : QVariant(fHints[section]);
    case KoviRole::ColumnName: return fColumns[section].Name;
    case Qt::TextAlignmentRole: return QVariant::fromValue(fColumns[section].Alignment);
    default: return {};
    }
}

bool TGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Only the caption and the tooltip can be changed; the name and the alignment stay as defined.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole) || section < 0 ||
        section >= int(fColumns.size()))
        return false;
    (role == Qt::DisplayRole ? fCaptions : fHints)[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

void TGridModel::AnnounceTextsChanged()
{
    const int rows = rowCount();
    // An empty model sends nothing, since index(-1, ...) would be invalid.
    if (rows > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount() - 1), {Qt::DisplayRole, Qt::ToolTipRole});
}

int TGridModel::ColumnOf(const QString& aName) const
{
    // Case-insensitive; the first match wins; -1 when no column has the name.
    for (int i = 0; i < int(fColumns.size()); ++i)
        if (aName.compare(fColumns[i].Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TGridModel::CompareRows(int, int, int) const
{
    return kNoFastCompare;
}

void TGridModel::BeginBatch()
{
    ++fBatchDepth;
}

void TGridModel::EndBatch()
{
    // An unmatched EndBatch is ignored, so the depth never goes below zero.
    if (fBatchDepth == 0)
        return;
    if (--fBatchDepth == 0)
        FlushBatch();
}

void TGridModel::RowChanged(int aRow)
{
    // Outside a batch the row is announced at once.
    if (fBatchDepth == 0) {
        Q_EMIT dataChanged(index(aRow, 0), index(aRow, columnCount() - 1));
        return;
    }
    // Only the lowest and highest rows are kept: changes to rows 7 and then 3 give 3..7, one
    // notice covering the rows in between.
    fDirtyFirst = fDirtyFirst < 0 ? aRow : qMin(fDirtyFirst, aRow);
    fDirtyLast = qMax(fDirtyLast, aRow);
}

void TGridModel::FlushBatch()
{
    const int shown = rowCount();
    // shown is taken before the commit, so the new rows are inserted from shown to shown + pending
    // - 1.
    if (const int pending = PendingRowCount(); pending > 0) {
        beginInsertRows({}, shown, shown + pending - 1);
        CommitPendingRows();
        endInsertRows();
    }
    // Rows appended in this batch are new to the views: only older rows need a change notice.
    const int last = qMin(fDirtyLast, shown - 1);
    // For example dirty rows 4..12 with 10 rows shown give a notice for 4..9; when every dirty row
    // is new the notice is skipped.
    if (fDirtyFirst >= 0 && fDirtyFirst <= last)
        Q_EMIT dataChanged(index(fDirtyFirst, 0), index(last, columnCount() - 1));
    // Reset so the next batch starts with no dirty rows.
    fDirtyFirst = fDirtyLast = -1;
}
