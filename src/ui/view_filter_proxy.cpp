#include "ui/view_filter_proxy.h"

#include "ui/view_columns.h"

TViewFilterProxy::TViewFilterProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(KoviRole::Sort);
    setDynamicSortFilter(true);
    fDelay.setSingleShot(true);
    fDelay.setInterval(500);
    connect(&fDelay, &QTimer::timeout, this, &TViewFilterProxy::ApplyFindText);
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
    fAppliedText = text;
    invalidateRowsFilter();
}

void TViewFilterProxy::SetSearchColumns(std::vector<int> aColumns)
{
    fSearchColumns = std::move(aColumns);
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
    const QAbstractItemModel* model = sourceModel();
    const auto matches = [&](int column) {
        return model->index(aRow, column).data(Qt::DisplayRole).toString().contains(fAppliedText, Qt::CaseInsensitive);
    };
    if (fSearchColumns.empty()) {
        for (int column = 0, n = model->columnCount(); column < n; ++column)
            if (matches(column))
                return true;
        return false;
    }
    for (int column : fSearchColumns)
        if (matches(column))
            return true;
    return false;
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
