#include "ui/view_filter_proxy.h"

#include "ui/view_columns.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// Rows whose searched text is built in one turn of the event loop.
constexpr int kPrefillSlice = 2000;

} // namespace

TViewFilterProxy::TViewFilterProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(KoviRole::Sort);
    setDynamicSortFilter(true);
    fDelay.setSingleShot(true);
    fDelay.setInterval(500);
    connect(&fDelay, &QTimer::timeout, this, &TViewFilterProxy::ApplyFindText);
    fPrefill.setInterval(0);
    connect(&fPrefill, &QTimer::timeout, this, &TViewFilterProxy::PrefillSlice);
}

void TViewFilterProxy::setSourceModel(QAbstractItemModel* model)
{
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    // Connected ahead of the base class, so that its own handling of a change (filtering and
    // placing the rows) reads the row's new text and never a stale rank.
    if (model) {
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
            DropSortRanks();
            DropCache(tl.row(), br.row());
            // Many rows at once (the language changed): built again at idle, not at the next keystroke.
            if (fCacheOn && br.row() - tl.row() >= kPrefillSlice)
                fPrefill.start();
        });
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first, int) {
            DropSortRanks();
            // Rows are appended or put on top; rows from the first new one on are new or moved.
            DropCache(first, int(fHaystacks.size()) - 1);
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
            if (fCacheOn)
                fPrefill.start();
        });
    }
    QSortFilterProxyModel::setSourceModel(model);
    fGridModel = dynamic_cast<const TGridModel*>(model);
    DropAllCache();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { DropAllCache(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { DropAllCache(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { DropAllCache(); });
}

void TViewFilterProxy::SetSearchCache(bool aOn)
{
    fCacheOn = aOn;
    DropAllCache();
    if (aOn)
        fPrefill.start();
}

void TViewFilterProxy::DropCache(int aFirst, int aLast)
{
    aLast = qMin(aLast, int(fHaystacks.size()) - 1);
    for (int row = qMax(0, aFirst); row <= aLast; ++row) {
        fHaystacks[size_t(row)] = QByteArray();
        fMatched[size_t(row)] = -1;
    }
    fPrefillRow = qMin(fPrefillRow, qMax(0, aFirst));
}

void TViewFilterProxy::DropAllCache()
{
    DropSortRanks();
    fHaystacks.clear();
    fMatched.clear();
    fPrefillRow = 0;
}

void TViewFilterProxy::PrefillSlice()
{
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    if (!fCacheOn || fPrefillRow >= rows) {
        // The texts are built; the ranks follow in slices of their own.
        if (fCacheOn && !SortRanksReady() && !AdvanceSortRanks(fIdleSliceMs))
            return;
        fPrefill.stop();
        return;
    }
    // At most kPrefillSlice rows and about one frame's time: rows of many long columns on a busy
    // machine would otherwise hold the loop far longer.
    QElapsedTimer slice;
    slice.start();
    const int end = qMin(rows, fPrefillRow + kPrefillSlice);
    int row = fPrefillRow;
    while (row < end) {
        Haystack(row++);
        if ((row & 63) == 0 && slice.elapsed() >= fIdleSliceMs)
            break;
    }
    fPrefillRow = row;
}

QString TViewFilterProxy::RowText(int aRow) const
{
    const QAbstractItemModel* model = sourceModel();
    QString text;
    const auto add = [&](int column) {
        text += model->index(aRow, column).data(Qt::DisplayRole).toString();
        text += u'\n';
    };
    if (fSearchColumns.empty()) {
        for (int column = 0, n = model->columnCount(); column < n; ++column)
            add(column);
    } else {
        for (int column : fSearchColumns)
            add(column);
    }
    return text;
}

const QByteArray& TViewFilterProxy::Haystack(int aRow) const
{
    if (size_t(aRow) >= fHaystacks.size()) {
        const size_t rows = size_t(qMax(aRow + 1, sourceModel()->rowCount()));
        fHaystacks.resize(rows);
        fMatched.resize(rows, -1);
    }
    QByteArray& haystack = fHaystacks[size_t(aRow)];
    if (haystack.isNull()) {
        haystack = RowText(aRow).toLower().toUtf8();
        if (haystack.isNull())
            haystack = QByteArray("");
    }
    return haystack;
}

void TViewFilterProxy::SetFindText(const QString& aText)
{
    fTypedText = aText;
    if (fDelay.interval() <= 0)
        ApplyFindText();
    else
        fDelay.start();
}

void TViewFilterProxy::ApplyFindText()
{
    fDelay.stop();
    const QString text = fTypedText.trimmed();
    if (text == fAppliedText)
        return;
    // Verdicts for a text this one extends stay useful; any other text starts afresh.
    if (fMatchedText.isEmpty() || !text.contains(fMatchedText, Qt::CaseInsensitive)) {
        std::fill(fMatched.begin(), fMatched.end(), -1);
        fMatchedText.clear();
    }
    fAppliedText = text;
    fNeedle = text.toLower().toUtf8();
    if (fCacheOn && !SortRanksReady())
        BuildSortRanks();
    // One rebuild of the mapping: the incremental update would announce every run of rows that
    // comes or goes separately, thousands of them over a large grid.
    invalidate();
    if (!text.isEmpty())
        fMatchedText = text;
}

void TViewFilterProxy::SetSearchColumns(std::vector<int> aColumns)
{
    fSearchColumns = std::move(aColumns);
    DropAllCache();
    fMatchedText.clear();
    if (fCacheOn)
        fPrefill.start();
    if (!fAppliedText.isEmpty())
        invalidateRowsFilter();
}

void TViewFilterProxy::SetColumnCondition(int aColumn, const QVariantList& aValues)
{
    if (aValues.isEmpty()) {
        fConditions.remove(aColumn);
    } else {
        QSet<QString> values;
        for (const QVariant& value : aValues)
            values.insert(value.toString());
        fConditions.insert(aColumn, values);
    }
    invalidateRowsFilter();
}

void TViewFilterProxy::ClearColumnConditions()
{
    if (fConditions.isEmpty())
        return;
    fConditions.clear();
    invalidateRowsFilter();
}

void TViewFilterProxy::SuspendSorting()
{
    if (fSuspended++ == 0)
        setDynamicSortFilter(false);
}

void TViewFilterProxy::ResumeSorting()
{
    if (fSuspended == 0 || --fSuspended > 0)
        return;
    setDynamicSortFilter(true);
    // Turning dynamic sorting on sorts again; the filter may have missed rows added meanwhile.
    invalidate();
}

bool TViewFilterProxy::MatchesFind(int aRow) const
{
    if (!fCacheOn)
        return RowText(aRow).contains(fAppliedText, Qt::CaseInsensitive);
    const QByteArray& haystack = Haystack(aRow);
    signed char& verdict = fMatched[size_t(aRow)];
    // A row the shorter text did not find cannot hold the longer one.
    if (verdict == 0 && !fMatchedText.isEmpty())
        return false;
    verdict = haystack.contains(fNeedle) ? 1 : 0;
    return verdict == 1;
}

void TViewFilterProxy::BuildSortRanks()
{
    AdvanceSortRanks(-1);
}

void TViewFilterProxy::StartSortRanks()
{
    fRanking.Cancel();
    fRankingColumn = -1;
    const int column = sortColumn();
    const QAbstractItemModel* model = sourceModel();
    if (!model || column < 0 || column >= model->columnCount())
        return;
    // The comparison the sorting itself makes, without a proxy index per comparison.
    fRanking.Start(model->rowCount(), [this, model, column](int a, int b) {
        if (fGridModel) {
            const int fast = fGridModel->CompareRows(a, b, column);
            if (fast != TGridModel::kNoFastCompare)
                return fast < 0;
        }
        return QSortFilterProxyModel::lessThan(model->index(a, column), model->index(b, column));
    });
    fRankingColumn = column;
}

bool TViewFilterProxy::AdvanceSortRanks(int aBudgetMs)
{
    if (SortRanksReady())
        return true;
    if (!fRanking.Running() || fRankingColumn != sortColumn())
        StartSortRanks();
    if (!fRanking.Running() || !fRanking.Advance(aBudgetMs))
        return !fRanking.Running(); // nothing to rank counts as done
    fRanks = fRanking.TakeRanks();
    fRankColumn = fRankingColumn;
    return true;
}

void TViewFilterProxy::DropSortRanks()
{
    fRankColumn = -1;
    // A ranking half done compares rows as they were.
    fRanking.Cancel();
}

bool TViewFilterProxy::lessThan(const QModelIndex& source_left, const QModelIndex& source_right) const
{
    if (source_left.column() == fRankColumn) {
        const size_t left = size_t(source_left.row());
        const size_t right = size_t(source_right.row());
        if (left < fRanks.size() && right < fRanks.size())
            return fRanks[left] < fRanks[right];
    }
    if (fGridModel) {
        const int order = fGridModel->CompareRows(source_left.row(), source_right.row(), source_left.column());
        if (order != TGridModel::kNoFastCompare)
            return order < 0;
    }
    return QSortFilterProxyModel::lessThan(source_left, source_right);
}

bool TViewFilterProxy::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const
{
    if (source_parent.isValid())
        return false;
    for (auto it = fConditions.cbegin(); it != fConditions.cend(); ++it) {
        const QVariant raw = sourceModel()->index(source_row, it.key()).data(KoviRole::Sort);
        if (!it.value().contains(raw.toString()))
            return false;
    }
    return fAppliedText.isEmpty() || MatchesFind(source_row);
}
