#include "features/stats/presentation/widgets/card_grid_layout.h"

#include <QWidget>
#include <QtMath>

CardGridLayout::CardGridLayout(QWidget *parent, int columns, int columnGap, int rowGap, qreal aspect,
                               int bottomMargin)
    : QLayout(parent)
    , m_columns(qMax(1, columns))
    , m_columnGap(columnGap)
    , m_rowGap(rowGap)
    , m_aspect(aspect)
    , m_bottom(bottomMargin) {
    setContentsMargins(0, 0, 0, 0);
}

CardGridLayout::~CardGridLayout() {
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

QLayoutItem *CardGridLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize CardGridLayout::cellSize(int width) const {
    const int cellWidth = qMax(1, (width - (m_columns - 1) * m_columnGap) / m_columns);
    return {cellWidth, qMax(1, qRound(cellWidth / m_aspect))};
}

int CardGridLayout::heightForWidth(int width) const {
    const int rows = (int(m_items.size()) + m_columns - 1) / m_columns;
    if (rows == 0)
        return m_bottom;
    const QSize cell = cellSize(width);
    return rows * cell.height() + (rows - 1) * m_rowGap + m_bottom;
}

void CardGridLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    const QSize cell = cellSize(rect.width());
    for (int i = 0; i < m_items.size(); ++i) {
        const int row = i / m_columns;
        const int col = i % m_columns;
        m_items[i]->setGeometry(QRect(rect.left() + col * (cell.width() + m_columnGap),
                                      rect.top() + row * (cell.height() + m_rowGap), cell.width(),
                                      cell.height()));
    }
}
