/*
 * Stores a grid's column layout as a line-based text, reads it back, takes it from a table view's
 * header and puts it back on one, and keeps it in a settings value or a file. ToText and FromText
 * are the only place the format is known; the settings and file helpers both go through them.
 * CaptureLayout and ApplyLayout map columns by name through the model, so logical indexes never
 * reach the text. An unreadable stored copy is removed or renamed aside, so the next load finds
 * none and the designed defaults apply.
 */
#include "ui/grid_layout.h"

#include "diag/error.h"
#include "diag/logging.h"
#include "ui/view_columns.h"

#include <QFile>
#include <QHeaderView>
#include <QSaveFile>
#include <QSettings>
#include <QTableView>

namespace {

// FromText requires this as the first line (after trimming) and rejects any text without it.
const QByteArray kHeader = "[KoviGridLayout]";
// Written on every save; FromText accepts any version of 1 or more.
constexpr int kVersion = 1;
// Widths outside 20..4000, zero included, are kept as read but replaced by the default section
// size when applied.
constexpr int kMinWidth = 20;
constexpr int kMaxWidth = 4000;
const QString kLayoutKey = QStringLiteral("Layout");

void LogLayoutError(const QString& text)
{
    LogException(EKoviError(text), false);
}

} // namespace

QByteArray TGridLayout::ToText() const
{
    // For example, a sorted layout reads "[KoviGridLayout]", "Version=1", "Sort=X,desc", then one
    // "Column=" line per column.
    QByteArray text = kHeader + "\nVersion=" + QByteArray::number(kVersion) + '\n';
    // The Sort line is written only for a named column, so an unsorted layout reads back with an
    // empty SortColumn.
    if (!SortColumn.isEmpty())
        text += "Sort=" + SortColumn.toUtf8() + (SortOrder == Qt::DescendingOrder ? ",desc\n" : ",asc\n");
    // Columns are written in their list order, which CaptureLayout makes the visual order; names
    // are written as they are, so a name holding a comma or line break does not read back as the
    // same column.
    for (const TColumn& column : Columns)
        text += "Column=" + column.Name.toUtf8() + ',' + (column.Visible ? '1' : '0') + ',' +
                QByteArray::number(column.Width) + '\n';
    return text;
}

std::optional<TGridLayout> TGridLayout::FromText(const QByteArray& aText)
{
    const QList<QByteArray> lines = aText.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kHeader)
        return std::nullopt;
    TGridLayout layout;
    bool versioned = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming also drops a trailing carriage return, so text with CRLF line ends reads the
        // same.
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        // No '=' gives -1 and an empty key gives 0; either one rejects the whole text.
        if (eq <= 0)
            return std::nullopt;
        const QByteArray key = line.left(eq);
        const QList<QByteArray> parts = line.mid(eq + 1).split(',');
        if (key == "Version") {
            bool ok = false;
            // split always yields at least one part, so first() is valid; "Version=0" or a
            // non-number rejects the text.
            if (parts.first().toInt(&ok) < 1 || !ok)
                return std::nullopt;
            versioned = true;
        } else if (key == "Sort" && parts.size() == 2) {
            layout.SortColumn = QString::fromUtf8(parts[0]);
            layout.SortOrder = parts[1] == "desc" ? Qt::DescendingOrder : Qt::AscendingOrder;
        } else if (key == "Column" && parts.size() == 3 && !parts[0].isEmpty()) {
            bool ok = false;
            const int width = parts[2].toInt(&ok);
            if (!ok)
                return std::nullopt;
            layout.Columns.append({QString::fromUtf8(parts[0]), parts[1] == "1", width});
        }
        // Other keys belong to later versions and are passed over.
    }
    // A header without a Version line is not taken as a layout.
    if (!versioned)
        return std::nullopt;
    return layout;
}

TGridLayout CaptureLayout(const QTableView& aView, const TGridModel& aModel, bool aWithSort)
{
    TGridLayout layout;
    const QHeaderView* header = aView.horizontalHeader();
    // Walking visual positions puts Columns in on-screen order; header sections the model has no
    // column for are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= int(aModel.Columns().size()))
            continue;
        const bool hidden = header->isSectionHidden(logical);
        layout.Columns.append({aModel.Columns()[logical].Name, !hidden,
                               hidden ? header->defaultSectionSize() : header->sectionSize(logical)});
    }
    // No sort indicator (-1) or one beyond the model's columns leaves the layout unsorted.
    if (aWithSort && aView.isSortingEnabled() && header->sortIndicatorSection() >= 0 &&
        header->sortIndicatorSection() < int(aModel.Columns().size())) {
        layout.SortColumn = aModel.Columns()[header->sortIndicatorSection()].Name;
        layout.SortOrder = header->sortIndicatorOrder();
    }
    return layout;
}

void ApplyLayout(QTableView& aView, const TGridModel& aModel, const TGridLayout& aLayout, bool aWithSort)
{
    QHeaderView* header = aView.horizontalHeader();
    const auto& columns = aModel.Columns();
    const int count = int(columns.size());

    // The final order: the layout's known columns, then each column it does not name inserted
    // right after its designed predecessor.
    std::vector<int> order;
    // Indexed by logical column; a name the layout repeats keeps only its first entry.
    std::vector<const TGridLayout::TColumn*> saved(size_t(count), nullptr);
    for (const TGridLayout::TColumn& column : aLayout.Columns) {
        const int logical = aModel.ColumnOf(column.Name);
        if (logical < 0 || saved[size_t(logical)])
            continue;
        saved[size_t(logical)] = &column;
        order.push_back(logical);
    }
    // Example: model columns A,B,C,D (0..3), layout names D,B, so order starts as [3,1]. A has no
    // predecessor and goes first: [0,3,1]. C's predecessor B is found, and C goes after it:
    // [0,3,1,2].
    for (int logical = 0; logical < count; ++logical) {
        if (saved[size_t(logical)])
            continue;
        auto at = order.begin();
        for (int before = logical - 1; before >= 0; --before) {
            const auto found = std::find(order.begin(), order.end(), before);
            if (found != order.end()) {
                at = found + 1;
                break;
            }
        }
        order.insert(at, logical);
    }
    // Positions before visual are already final, so each move takes a section from at or after
    // visual; visualIndex is read again each step because moves shift the rest.
    for (int visual = 0; visual < int(order.size()); ++visual) {
        const int from = header->visualIndex(order[size_t(visual)]);
        if (from != visual)
            header->moveSection(from, visual);
    }

    bool anyVisible = false;
    for (int logical = 0; logical < count; ++logical) {
        const TGridLayout::TColumn* column = saved[size_t(logical)];
        // A column that is not customizable stays hidden whatever the layout says; a column the
        // layout does not name gets its designed visibility.
        const bool visible = columns[logical].Customizable && (column ? column->Visible : !columns[logical].HiddenByDefault);
        aView.setColumnHidden(logical, !visible);
        anyVisible = anyVisible || visible;
        if (visible && column) {
            const int width = column->Width;
            header->resizeSection(logical, width >= kMinWidth && width <= kMaxWidth ? width
                                                                                  : header->defaultSectionSize());
        }
    }
    // A layout that hid everything would leave an unusable grid.
    if (!anyVisible) {
        // Falls back to each column's designed visibility.
        for (int logical = 0; logical < count; ++logical)
            aView.setColumnHidden(logical, !columns[logical].Customizable || columns[logical].HiddenByDefault);
    }
    if (aWithSort && aView.isSortingEnabled()) {
        // A sort column the model does not know, or none at all, leaves the view's current
        // sorting.
        const int sort = aModel.ColumnOf(aLayout.SortColumn);
        if (sort >= 0)
            aView.sortByColumn(sort, aLayout.SortOrder);
    }
}

void SaveLayout(QSettings& aStore, const QString& aGroup, const TGridLayout& aLayout)
{
    aStore.setValue(aGroup + u'/' + kLayoutKey, QString::fromUtf8(aLayout.ToText()));
}

std::optional<TGridLayout> LoadLayout(QSettings& aStore, const QString& aGroup)
{
    const QString key = aGroup + u'/' + kLayoutKey;
    // No stored layout is not an error and is not logged.
    if (!aStore.contains(key))
        return std::nullopt;
    std::optional<TGridLayout> layout = TGridLayout::FromText(aStore.value(key).toString().toUtf8());
    if (!layout) {
        LogLayoutError(QStringLiteral("The stored layout %1 is unreadable and was dropped").arg(aGroup));
        // Removed so the same bad value is not reported on every load.
        aStore.remove(key);
    }
    return layout;
}

bool WriteLayoutFile(const QString& aPath, const TGridLayout& aLayout)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file whole.
    QSaveFile file(aPath);
    const QByteArray text = aLayout.ToText();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush() || !file.commit()) {
        LogLayoutError(QStringLiteral("The layout file %1 could not be written: %2").arg(aPath, file.errorString()));
        return false;
    }
    return true;
}

std::optional<TGridLayout> ReadLayoutFile(const QString& aPath)
{
    QFile file(aPath);
    // A missing file returns null with no log and no rename.
    if (!file.exists())
        return std::nullopt;
    // A layout is a few kilobytes; anything far larger is not one.
    constexpr qint64 kMaxSize = 1 << 20;
    std::optional<TGridLayout> layout;
    // A file that cannot be opened or is too large is treated like unreadable text and set aside
    // below.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxSize)
        layout = TGridLayout::FromText(file.readAll());
    // Closed first so the rename below does not act on a file still open.
    file.close();
    if (!layout) {
        const QString aside = aPath + QStringLiteral(".bad");
        // QFile::rename does not overwrite, so an older ".bad" file is removed first; when the
        // rename still fails, only the shorter message is logged.
        QFile::remove(aside);
        const bool kept = QFile::rename(aPath, aside);
        LogLayoutError(kept ? QStringLiteral("The layout file %1 is unreadable; kept as %2").arg(aPath, aside)
                            : QStringLiteral("The layout file %1 is unreadable").arg(aPath));
    }
    return layout;
}
