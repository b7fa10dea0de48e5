/*
 * Paints negotiation rows in their talk colours and, in the buttons column, draws push buttons
 * through the application style, turning left-button releases back into button clicks. ButtonsOf
 * picks a row's buttons from its kind and ButtonRects lays them out. Both paint and editorEvent
 * call the pair with the same cell rectangle, so a click lands on the button drawn there. Icons
 * come from the image provider when it gives one, else from the style's standard icons.
 */
#include "ui/talk_buttons_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

// Buttons are 26 px wide, with a 2 px gap before each and after the last. Two buttons need 2 + 26
// + 2 + 26 + 2 = 58 px, the width sizeHint reserves.
constexpr int kButtonWidth = 26;
constexpr int kButtonGap = 2;

// Only the hang-up picture depends on the row's kind. ButtonIcon looks the name up through the
// provider.
QString ImageName(TTalkButton button, TTalkButtons kind)
{
    switch (button) {
    case tbtAnswer: return QStringLiteral("answer_call");
    case tbtMoveToBlotter: return QStringLiteral("up");
    case tbtHangUp:
        switch (kind) {
        case tbHangUpSend: return QStringLiteral("hangup_send");
        case tbHangUpRecv: return QStringLiteral("hangup_recv");
        default: return QStringLiteral("hangup_call");
        }
    }
    // Reached only for a value outside the enum, which gives an empty name.
    return {};
}

} // namespace

TTalkButtonsDelegate::TTalkButtonsDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

std::vector<TTalkButton> TTalkButtonsDelegate::ButtonsOf(TTalkButtons aKind)
{
    switch (aKind) {
    case tbAnswerHangUp: return {tbtAnswer, tbtHangUp};
    case tbHangUpCall:
    case tbHangUpSend:
    case tbHangUpRecv: return {tbtHangUp};
    // tbMoveToBlotter, and any value that falls out of the switch, get the single move-to-blotter
    // button.
    case tbMoveToBlotter: break;
    }
    return {tbtMoveToBlotter};
}

std::vector<QRect> TTalkButtonsDelegate::ButtonRects(const QRect& aCell, size_t aCount)
{
    std::vector<QRect> rects;
    int left = aCell.left() + kButtonGap;
    for (size_t i = 0; i < aCount; ++i) {
        // Each button sits one pixel inside the cell's top and bottom. A cell under 2 px high
        // gives zero-height rectangles, and the rectangles are not clipped to the cell's width.
        rects.emplace_back(left, aCell.top() + 1, kButtonWidth, qMax(0, aCell.height() - 2));
        left += kButtonWidth + kButtonGap;
    }
    return rects;
}

QIcon TTalkButtonsDelegate::ButtonIcon(TTalkButton aButton, TTalkButtons aKind) const
{
    // A provider that returns a null icon falls back to the style, as if no provider were set.
    if (fImages) {
        const QIcon icon = fImages(ImageName(aButton, aKind));
        if (!icon.isNull())
            return icon;
    }
    QStyle* style = QApplication::style();
    switch (aButton) {
    case tbtAnswer: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case tbtHangUp: return style->standardIcon(QStyle::SP_DialogCancelButton);
    case tbtMoveToBlotter: return style->standardIcon(QStyle::SP_ArrowUp);
    }
    return {};
}

void TTalkButtonsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The focused row is the view's current row, across all its columns, not the selection. With
    // no view or no valid current index, no row is focused.
    const bool focused = view && view->currentIndex().isValid() && view->currentIndex().row() == index.row();
    const QColor background =
        index.data(focused ? int(KoviRole::FocusedBackground) : int(Qt::BackgroundRole)).value<QColor>();
    // The background is filled first, so both the buttons and the item text sit on the talk
    // colour.
    painter->fillRect(option.rect, background);

    if (index.column() == tvBtns) {
        const auto kind = TTalkButtons(index.data(KoviRole::Buttons).toInt());
        const std::vector<TTalkButton> buttons = ButtonsOf(kind);
        const std::vector<QRect> rects = ButtonRects(option.rect, buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            QStyleOptionButton button;
            button.rect = rects[i];
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            if (buttons[i] == tbtAnswer)
                button.features |= QStyleOptionButton::DefaultButton;
            button.icon = ButtonIcon(buttons[i], kind);
            button.iconSize = QSize(16, 16);
            QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
        }
        // The buttons column shows only buttons, never the item's text.
        return;
    }

    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.backgroundBrush = background;
    // The selection highlight is removed so the row keeps its own colours; focus shows through
    // FocusedBackground and white text instead.
    item.state &= ~QStyle::State_Selected;
    item.palette.setColor(QPalette::Text, focused ? Qt::white : Qt::black);
    if (index.data(KoviRole::NewEvent).toBool())
        item.font.setBold(true);
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);
}

QSize TTalkButtonsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == tvBtns)
        size.setWidth(2 * (kButtonWidth + kButtonGap) + kButtonGap);
    // At least 24 px high, so a 22 px button holds its 16 px icon.
    size.setHeight(qMax(size.height(), 24));
    return size;
}

bool TTalkButtonsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    // Other columns, and any event other than a mouse release, go to the base class unchanged.
    if (index.column() != tvBtns || event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Releases of other mouse buttons on the buttons column are reported as unhandled without
    // reaching the base class.
    if (mouse->button() != Qt::LeftButton)
        return false;
    const auto kind = TTalkButtons(index.data(KoviRole::Buttons).toInt());
    const std::vector<TTalkButton> buttons = ButtonsOf(kind);
    const std::vector<QRect> rects = ButtonRects(option.rect, buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Only the release point is tested. A release in a gap or past the last button returns
        // false and emits nothing.
        if (rects[i].contains(mouse->position().toPoint())) {
            Q_EMIT buttonClicked(index, buttons[i]);
            return true;
        }
    }
    return false;
}
