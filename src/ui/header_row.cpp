/*
 * Lays widgets out in lines that wrap to the given width, keeping trailing widgets at the right
 * edge behind the leading ones. AddLeading and AddTrailing set fNextTrailing around addWidget,
 * which reaches addItem, and the flag decides where addItem inserts. Arrange both measures
 * (heightForWidth, LineCount) and places (setGeometry) from the same pass, so the height reported
 * for a width matches the lines actually laid out.
 */
#include "ui/header_row.h"

#include <QWidget>

#include <algorithm>

THeaderRowLayout::THeaderRowLayout(QWidget* parent) : QLayout(parent) {}

THeaderRowLayout::~THeaderRowLayout()
{
    // Only the layout items are deleted here, not the widgets they hold.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void THeaderRowLayout::AddLeading(QWidget* widget)
{
    // The flag has to be set before addWidget, since the insertion is made inside addItem.
    fNextTrailing = false;
    addWidget(widget);
}

void THeaderRowLayout::AddTrailing(QWidget* widget)
{
    fNextTrailing = true;
    addWidget(widget);
    // Reset so items added any other way count as leading.
    fNextTrailing = false;
}

void THeaderRowLayout::addItem(QLayoutItem* item)
{
    // Trailing widgets stay behind the leading ones whatever the order they were added in.
    if (fNextTrailing) {
        fItems.append({item, true});
    } else {
        const auto firstTrailing =
            std::find_if(fItems.begin(), fItems.end(), [](const TItem& i) { return i.Trailing; });
        // Example: with L1 then T1 added, adding L2 gives L1, L2, T1.
        fItems.insert(firstTrailing, {item, false});
    }
    invalidate();
}

int THeaderRowLayout::count() const
{
    return int(fItems.size());
}

QLayoutItem* THeaderRowLayout::itemAt(int index) const
{
    return index >= 0 && index < fItems.size() ? fItems[index].Item : nullptr;
}

QLayoutItem* THeaderRowLayout::takeAt(int index)
{
    if (index < 0 || index >= fItems.size())
        return nullptr;
    QLayoutItem* item = fItems.takeAt(index).Item;
    invalidate();
    return item;
}

Qt::Orientations THeaderRowLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool THeaderRowLayout::hasHeightForWidth() const
{
    // Tells the parent the row's height depends on its width, so wrapped lines get room.
    return true;
}

int THeaderRowLayout::heightForWidth(int width) const
{
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize THeaderRowLayout::minimumSize() const
{
    // Wrapping allows one item per line, so the minimum is the widest and tallest single item.
    int width = 0;
    int height = 0;
    for (const TItem& item : fItems) {
        if (item.Item->isEmpty())
            continue;
        const QSize hint = item.Item->sizeHint();
        width = std::max(width, hint.width());
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize THeaderRowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const TItem& item : fItems) {
        if (item.Item->isEmpty())
            continue;
        const QSize hint = item.Item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // Gaps only between shown items: three items take two spacings.
    const QMargins margins = contentsMargins();
    return {width + std::max(0, shown - 1) * spacing() + margins.left() + margins.right(),
            height + margins.top() + margins.bottom()};
}

void THeaderRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int THeaderRowLayout::LineCount(int width) const
{
    int lines = 0;
    Arrange(QRect(0, 0, width, 0), false, &lines);
    return lines;
}

int THeaderRowLayout::Arrange(const QRect& rect, bool apply, int* lines) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = spacing();
    // Break the items into lines, each item at its hinted width (or the whole line when wider).
    struct TLine {
        QList<const TItem*> Items;
        int Height = 0;
    };
    QList<TLine> rows;
    int used = 0;
    for (const TItem& item : fItems) {
        if (item.Item->isEmpty())
            continue;
        const QSize hint = item.Item->sizeHint();
        // An item wider than the area is narrowed to the area's width and takes a line of its own.
        const int width = std::min(hint.width(), area.width());
        // The used > 0 check puts the first item of a line there even when it alone overflows.
        if (rows.isEmpty() || (used > 0 && used + gap + width > area.width())) {
            rows.append(TLine{});
            used = 0;
        }
        used += (used > 0 ? gap : 0) + width;
        rows.last().Items.append(&item);
        rows.last().Height = std::max(rows.last().Height, hint.height());
    }
    int y = area.top();
    for (const TLine& row : rows) {
        if (apply) {
            int left = area.left();
            int right = area.right() + 1;
            // Trailing items from the right edge inwards, leading ones from the left.
            for (auto it = row.Items.rbegin(); it != row.Items.rend() && (*it)->Trailing; ++it) {
                const int width = std::min((*it)->Item->sizeHint().width(), area.width());
                right -= width;
                (*it)->Item->setGeometry(QRect(right, y, width, row.Height));
                right -= gap;
            }
            for (const TItem* item : row.Items) {
                if (item->Trailing)
                    break;
                const int width = std::min(item->Item->sizeHint().width(), area.width());
                item->Item->setGeometry(QRect(left, y, width, row.Height));
                left += width + gap;
            }
        }
        y += row.Height + gap;
    }
    if (lines)
        *lines = int(rows.size());
    const QMargins margins = contentsMargins();
    // The gap after the last line is taken off; without visible items the height is the margins
    // alone.
    const int content = rows.isEmpty() ? 0 : y - gap - area.top();
    return content + margins.top() + margins.bottom();
}
