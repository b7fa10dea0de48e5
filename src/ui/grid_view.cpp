/*
 * Builds a grid from a source model, a filter proxy and a table view, with a vertical header that
 * shows and toggles row selection through check boxes. TGridView parents the model to itself,
 * chains it through fProxy into fView, and turns proxy indexes into source rows, so callers keep
 * source row numbers while the view sorts and filters. TGridTable paints a placeholder when its
 * model has no rows. The check header reads the selection model on every paint and gets repainted
 * through a selectionChanged connection made in TGridView.
 */
#include "ui/grid_view.h"

#include "ui/view_columns.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The vertical header of a multi-select grid: a check box per row showing whether it is selected;
// a click toggles that row alone.
class TCheckRowHeader : public QHeaderView {
public:
    // Fixed rows of 22 pixels, the same default row height TGridView gives the table.
    explicit TCheckRowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionsClickable(true);
        setDefaultSectionSize(22);
        setSectionResizeMode(QHeaderView::Fixed);
    }

protected:
    // Only the width matters here; the header's height follows the table.
    QSize sizeHint() const override { return {24, 0}; }

    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, palette().base());
        QStyleOptionButton box;
        const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth);
        box.rect = QRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        const auto* table = qobject_cast<const QTableView*>(parentWidget());
        // Read from the table's selection model on each paint, so the box follows selections made
        // in the cells too.
        const bool selected = table && table->selectionModel() &&
                              table->selectionModel()->isRowSelected(logicalIndex, table->rootIndex());
        box.state = QStyle::State_Enabled | (selected ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        painter->restore();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const int row = logicalIndexAt(event->position().toPoint());
        auto* table = qobject_cast<QTableView*>(parentWidget());
        // A press outside any row, or without a table and selection model, gets the default header
        // handling.
        if (row < 0 || !table || !table->selectionModel()) {
            QHeaderView::mousePressEvent(event);
            return;
        }
        const QModelIndex index = table->model()->index(row, 0);
        // Toggle with Rows flips this row alone and keeps the other selected rows, unlike a plain
        // click in the cells under ExtendedSelection. The row is a row of the table's model, which
        // in TGridView is the proxy.
        table->selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        // NoUpdate moves focus without touching the selection, so the toggle just made is kept.
        table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        viewport()->update();
    }
};

} // namespace

void TGridTable::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // model() is the proxy in TGridView, so the text also shows when the find text filters out
    // every row.
    if (model() && model()->rowCount() == 0 && !fEmptyText.isEmpty()) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        // Wrapped in a narrow grid rather than cut at both sides.
        painter.drawText(viewport()->rect().adjusted(4, 8, -4, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         fEmptyText);
    }
}

TGridView::TGridView(TGridModel* aModel, const TOptions& aOptions, QWidget* parent)
    : QWidget(parent), fModel(aModel), fProxy(new TViewFilterProxy(this)), fView(new TGridTable(this))
{
    setObjectName(aOptions.GridName);
    // Reparented so the model is deleted with this widget.
    fModel->setParent(this);
    fProxy->setSourceModel(fModel);
    fProxy->setObjectName(aOptions.ViewName + QStringLiteral("Proxy"));
    fView->setObjectName(aOptions.ViewName);
    fView->setModel(fProxy);
    fView->SetEmptyText(QStringLiteral("<No data>"));
    fView->setSelectionBehavior(QAbstractItemView::SelectRows);
    fView->setSelectionMode(aOptions.MultiSelect ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
    fView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fView->setSortingEnabled(aOptions.Sortable);
    fView->setWordWrap(false);
    fView->setShowGrid(false);
    fView->setAlternatingRowColors(false);
    // Movable sections let the visual order differ from the logical one, which CaptureLayout and
    // ApplyLayout store and restore by name.
    fView->horizontalHeader()->setSectionsMovable(true);
    fView->horizontalHeader()->setHighlightSections(false);
    fView->horizontalHeader()->setStretchLastSection(false);
    fView->horizontalHeader()->setDefaultSectionSize(110);
    fView->verticalHeader()->setDefaultSectionSize(22);
    if (aOptions.MultiSelect) {
        auto* header = new TCheckRowHeader(fView);
        // setModel has already created the selection model, so it can be connected here; the
        // header repaints on every selection change, whatever made it.
        fView->setVerticalHeader(header);
        connect(fView->selectionModel(), &QItemSelectionModel::selectionChanged, header->viewport(),
                qOverload<>(&QWidget::update));
    } else {
        fView->verticalHeader()->hide();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (!aOptions.FindPrompt.isEmpty()) {
        fFind = new QLineEdit(this);
        fFind->setObjectName(aOptions.ViewName + QStringLiteral("FindEdit"));
        fFind->setPlaceholderText(aOptions.FindPrompt);
        fFind->setClearButtonEnabled(true);
        // Each edit refilters the proxy at once.
        connect(fFind, &QLineEdit::textChanged, fProxy, &TViewFilterProxy::SetFindText);
        layout->addWidget(fFind);
    }
    layout->addWidget(fView, 1);
    ApplyDefaultColumns();
    // The find text looks at the columns a dealer can see, never at the hidden identities.
    std::vector<int> searched;
    for (int i = 0; i < int(fModel->Columns().size()); ++i)
        if (fModel->Columns()[i].Customizable)
            searched.push_back(i);
    fProxy->SetSearchColumns(searched);
}

void TGridView::ApplyDefaultColumns()
{
    const auto& columns = fModel->Columns();
    for (int i = 0; i < int(columns.size()); ++i)
        fView->setColumnHidden(i, columns[i].HiddenByDefault);
}

int TGridView::FocusedSourceRow() const
{
    // currentIndex is a proxy index; -1 when no row has focus.
    const QModelIndex current = fView->currentIndex();
    return current.isValid() ? fProxy->mapToSource(current).row() : -1;
}

std::vector<int> TGridView::SelectedSourceRows() const
{
    std::vector<int> rows;
    if (!fView->selectionModel())
        return rows;
    // Rows are mapped to source rows and sorted ascending, so the result does not depend on the
    // view's sorting.
    for (const QModelIndex& index : fView->selectionModel()->selectedRows())
        rows.push_back(fProxy->mapToSource(index).row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TGridView::FocusSourceRow(int aSourceRow)
{
    // A source row out of range or filtered out maps to an invalid index.
    const QModelIndex index = fProxy->mapFromSource(fModel->index(aSourceRow, 0));
    if (!index.isValid())
        return false;
    fView->setCurrentIndex(index);
    return true;
}
