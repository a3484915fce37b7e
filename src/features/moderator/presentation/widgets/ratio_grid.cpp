#include "features/moderator/presentation/widgets/ratio_grid.h"

#include <QResizeEvent>
#include <QtMath>

RatioGrid::RatioGrid(int columns, int spacing, double ratio, QWidget *parent)
    : QWidget(parent)
    , m_columns(qMax(1, columns))
    , m_spacing(spacing)
    , m_ratio(ratio) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RatioGrid::addCell(QWidget *cell) {
    cell->setParent(this);
    m_cells.append(cell);
    cell->show();
    updateGeometry();
    place();
}

QRect RatioGrid::cellRect(int index, int width) const {
    const double cellWidth = double(width - (m_columns - 1) * m_spacing) / m_columns;
    const double cellHeight = cellWidth / m_ratio;
    const int row = index / m_columns;
    const int column = index % m_columns;
    const int x = qRound(column * (cellWidth + m_spacing));
    const int y = qRound(row * (cellHeight + m_spacing));
    return QRect(x, y, qRound((column + 1) * (cellWidth + m_spacing) - m_spacing) - x, qRound(cellHeight));
}

int RatioGrid::heightForWidth(int width) const {
    if (m_cells.isEmpty())
        return 0;
    const int rows = (int(m_cells.size()) + m_columns - 1) / m_columns;
    const QRect last = cellRect((rows - 1) * m_columns, width);
    return last.bottom() + 1;
}

QSize RatioGrid::sizeHint() const {
    const int width = 600;
    return {width, heightForWidth(width)};
}

void RatioGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void RatioGrid::place() {
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i])
            m_cells[i]->setGeometry(cellRect(i, width()));
    }
}
