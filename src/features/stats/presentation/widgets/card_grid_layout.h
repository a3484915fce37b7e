#pragma once

#include <QLayout>
#include <QList>

// A grid of equal cells: a fixed number of columns filling the width, each cell `aspect` times as wide
// as it is high, fixed gaps between columns and rows and a margin below the last row.
class CardGridLayout : public QLayout {
public:
    CardGridLayout(QWidget *parent, int columns, int columnGap, int rowGap, qreal aspect, int bottomMargin);
    ~CardGridLayout() override;

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override { return {m_columns * 100, 0}; }
    QSize sizeHint() const override { return {m_columns * 300, heightForWidth(m_columns * 300)}; }
    void setGeometry(const QRect &rect) override;

    // The size of one cell in a grid `width` wide.
    QSize cellSize(int width) const;

private:
    QList<QLayoutItem *> m_items;
    int m_columns;
    int m_columnGap;
    int m_rowGap;
    qreal m_aspect;
    int m_bottom;
};
