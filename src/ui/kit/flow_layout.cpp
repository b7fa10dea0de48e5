/*
 * Lays items out in rows, wrapping at the right edge. Arrange does the placing for setGeometry and
 * the measuring for heightForWidth, so both follow the same rules.
 */
#include "ui/kit/flow_layout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

TFlowLayout::TFlowLayout(QWidget* parent, int spacing) : QLayout(parent), fSpacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TFlowLayout::~TFlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* item)
{
    fItems.append(item);
}

void TFlowLayout::InsertWidget(int index, QWidget* widget)
{
    addChildWidget(widget);
    // The index is clamped: a negative one puts the widget first, and one past the end appends it.
    fItems.insert(std::clamp(index, 0, int(fItems.size())), new QWidgetItem(widget));
    invalidate();
}

QLayoutItem* TFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= fItems.size())
        return nullptr;
    return fItems.takeAt(index);
}

QSize TFlowLayout::minimumSize() const
{
    // Uses the widest and tallest single item, since the layout can narrow down to one item per
    // row.
    QSize size;
    for (const QLayoutItem* item : fItems)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int TFlowLayout::Arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : fItems) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Only a row that already holds an item wraps, so an item wider than the whole area stays
        // alone on its own row. Items 50 and 60 wide in 100 pixels with spacing 4: the second
        // needs 54+60=114, so it starts a row at y=24 and the height is 44.
        if (x + hint.width() > area.right() + 1 && rowHeight > 0) {
            x = area.x();
            y += rowHeight + fSpacing;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + fSpacing;
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
