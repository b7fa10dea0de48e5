#pragma once
// A layout that places its items left to right and wraps to a new row when the width runs out, as
// the chosen counterparties of a multi-firm call do. Items keep their size hints.

#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget* parent = nullptr, int spacing = 4);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // Puts a widget before the item at that index.
    void InsertWidget(int index, QWidget* widget);
    int count() const override { return int(fItems.size()); }
    QLayoutItem* itemAt(int index) const override { return fItems.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;

private:
    int Arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> fItems;
    int fSpacing;
};
