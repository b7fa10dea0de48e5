#pragma once
// The header row above a panel (a tab-like label, the panel's toolbar, status labels at the right).
// Each widget keeps the width of its whole text, in whatever language: when the panel is too
// narrow for all of them on one line, the next widget goes to a line of its own below, instead of
// a label being cut or a toolbar folding its buttons away. The row is never narrower than its
// widest widget, so the splitter beside the panel stops there.

#include <QLayout>
#include <QList>

class THeaderRowLayout : public QLayout {
public:
    explicit THeaderRowLayout(QWidget* parent);
    ~THeaderRowLayout() override;

    // From the left, in order.
    void AddLeading(QWidget* widget);
    // At the right edge of the line they end up on (after all leading widgets).
    void AddTrailing(QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // The lines the widgets take at this width (1 when all fit on one).
    int LineCount(int width) const;

private:
    struct TItem {
        QLayoutItem* Item;
        bool Trailing;
    };
    // Places the items within `rect` (only measures when `apply` is false); returns the height used
    // and the number of lines.
    int Arrange(const QRect& rect, bool apply, int* lines = nullptr) const;

    QList<TItem> fItems;
    bool fNextTrailing = false;
};
