#pragma once
// Paints the negotiations: each row in its talk colour (white text on the focused one, bold while
// the talk has news), and in the buttons column the row's buttons, drawn through the style, whose
// clicks it reports. No widget per row: a large list stays cheap.

#include "ui/talks_model.h"

#include <QIcon>
#include <QStyledItemDelegate>

#include <functional>

enum TTalkButton : uint8_t { tbtAnswer = 0, tbtHangUp, tbtMoveToBlotter };

class TTalkButtonsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TTalkButtonsDelegate(QObject* parent = nullptr);

    // The buttons of a kind of row, left to right.
    static std::vector<TTalkButton> ButtonsOf(TTalkButtons aKind);
    // Where each button of a cell is drawn.
    static std::vector<QRect> ButtonRects(const QRect& aCell, size_t aCount);
    // Pictures by image name ("up", "hangup_call" ...); the style's arrows and marks without one.
    void SetImageProvider(std::function<QIcon(const QString&)> aProvider) { fImages = std::move(aProvider); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

Q_SIGNALS:
    void buttonClicked(const QModelIndex& aIndex, TTalkButton aButton);

private:
    QIcon ButtonIcon(TTalkButton aButton, TTalkButtons aKind) const;

    std::function<QIcon(const QString&)> fImages;
};
