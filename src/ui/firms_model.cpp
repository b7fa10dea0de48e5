/*
 * Keeps one TFirmRow copy per firm in a flat table and serves it through TGridModel's columns:
 * display texts, sort keys, the online dot, bold text for the own firm and each column's
 * alignment. A refill calls BeginUpdate, which opens a reset on the outermost call and sizes the
 * rows to blanks. SetFirmInfo then fills each index, and EndUpdate closes the reset. Outside an
 * update, SetFirmInfo and SetFirmOnline signal single-row changes, or inserts when the list grows.
 */
#include "ui/firms_model.h"

#include "i18n/localize.h"

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

// Entries are listed in TFirmsColumn order, because data() indexes Columns() by column number for
// the alignment.
std::vector<TColumnDef> FirmsColumns()
{
    return {
        {QStringLiteral("FirmsViewColumnOnline"), QStringLiteral("Status"), true, false},
        {QStringLiteral("FirmsViewNameColumn"), QStringLiteral("Firm code")},
        {QStringLiteral("FirmsViewFullNameColumn"), QStringLiteral("Firm name")},
        {QStringLiteral("FirmsViewIdColumn"), QStringLiteral("Firm ID")},
        {QStringLiteral("FirmsViewCallBtnColumn"), QStringLiteral("Call"), true},
    };
}

QPixmap GreenCircle()
{
    // Drawn once on first use and shared by every online row. The 10-pixel circle inside a
    // transparent 12-pixel square leaves a one-pixel margin for the antialiased edge.
    static const QPixmap pixmap = [] {
        QPixmap p(12, 12);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x2E, 0xB8, 0x2E));
        painter.setPen(QColor(0x1B, 0x7A, 0x1B));
        painter.drawEllipse(QRectF(1, 1, 10, 10));
        return p;
    }();
    return pixmap;
}

} // namespace

TFirmsModel::TFirmsModel(QObject* parent) : TGridModel(FirmsColumns(), parent)
{
    setObjectName(QStringLiteral("FirmsModel"));
}

int TFirmsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so only the invisible root has rows.
    return parent.isValid() ? 0 : int(fRows.size());
}

const TFirmRow* TFirmsModel::Row(int aIndex) const
{
    return aIndex >= 0 && aIndex < int(fRows.size()) ? &fRows[aIndex] : nullptr;
}

QVariant TFirmsModel::data(const QModelIndex& index, int role) const
{
    // Refuses invalid indexes and any child index, so fRows[index.row()] below is within range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TFirmRow& row = fRows[index.row()];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case fcOnline: return GetConst(row.Online ? QStringLiteral("FirmActive") : QStringLiteral("FirmNotActive"));
        case fcName: return row.ShortName;
        case fcFullName: return row.FullName;
        case fcId: return row.FirmID;
        default: return {};
        }
    // Sort keys are raw values rather than display texts, so the status column sorts by the bool
    // and not by the translated words.
    case KoviRole::Sort:
        switch (column) {
        // The status and call columns both sort by online state, which groups online firms
        // together.
        case fcOnline:
        case fcCallBtn: return row.Online;
        case fcName: return row.ShortName;
        case fcFullName: return row.FullName;
        case fcId: return row.FirmID;
        default: return {};
        }
    // Gives the source row, which is also the firm's index in the manager's list.
    case KoviRole::Object: return index.row();
    case Qt::DecorationRole:
        // Only the firm code column gets the green dot, and only for a firm that is online.
        return column == fcName && row.Online ? QVariant(GreenCircle()) : QVariant();
    case Qt::FontRole:
        if (row.OwnFirm) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    // Uses the column definition's alignment for every column.
    case Qt::TextAlignmentRole: return QVariant::fromValue(Columns()[column].Alignment);
    default: return {};
    }
}

void TFirmsModel::BeginUpdate(int aCount)
{
    // Only the outermost BeginUpdate starts the reset, but every call re-sizes fRows to aCount
    // blank rows. A negative count gives no rows.
    if (fUpdateDepth++ == 0)
        beginResetModel();
    fRows.assign(size_t(qMax(0, aCount)), TFirmRow());
}

void TFirmsModel::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth never goes below zero
    // and the reset is closed exactly once.
    if (fUpdateDepth > 0 && --fUpdateDepth == 0)
        endResetModel();
}

void TFirmsModel::SetFirmInfo(int aIndex, const TFirmRow& aRow)
{
    if (aIndex < 0)
        return;
    if (aIndex >= int(fRows.size())) {
        // A firm beyond the announced count still gets its row.
        if (fUpdateDepth > 0) {
            // Inside an update, the pending reset already covers the growth.
            fRows.resize(size_t(aIndex) + 1);
        } else {
            // Outside an update, every row from the current end up to aIndex is announced.
            // Example: with 3 rows and aIndex 5, rows 3 to 5 are inserted, and rows 3 and 4 stay
            // blank.
            beginInsertRows({}, int(fRows.size()), aIndex);
            fRows.resize(size_t(aIndex) + 1);
            endInsertRows();
        }
    }
    fRows[aIndex] = aRow;
    // Within an update, the final endResetModel refreshes everything, so no per-row signal is
    // sent.
    if (fUpdateDepth == 0)
        RowChanged(aIndex);
}

void TFirmsModel::SetFirmOnline(int aIndex, bool aOnline)
{
    // An index out of range or an unchanged state gives no change and no signal.
    if (aIndex < 0 || aIndex >= int(fRows.size()) || fRows[aIndex].Online == aOnline)
        return;
    fRows[aIndex].Online = aOnline;
    if (fUpdateDepth == 0)
        RowChanged(aIndex);
}
