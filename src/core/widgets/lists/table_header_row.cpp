#include "core/widgets/lists/table_header_row.h"

#include "core/utils/column_split.h"

#include <QEvent>

TableHeaderRow::TableHeaderRow(QList<int> weights, const QString &columnGroup, QWidget *parent)
    : QWidget(parent)
    , m_weights(std::move(weights)) {
    setProperty("columnGroup", columnGroup);
}

void TableHeaderRow::followRows(QWidget *rowsArea) {
    if (m_rows)
        m_rows->removeEventFilter(this);
    m_rows = rowsArea;
    if (m_rows)
        m_rows->installEventFilter(this);
    update();
}

QRectF TableHeaderRow::columnBox() const {
    if (!m_rows || !m_rows->isVisible() || m_rows->window() != window())
        return QRectF(rect());
    const int left = m_rows->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    return QRectF(left, 0, m_rows->width(), height()).intersected(QRectF(rect()));
}

QList<QRectF> TableHeaderRow::cells() const {
    return splitColumns(columnBox(), m_weights);
}

QVariantList TableHeaderRow::columnEdges() const {
    return ::columnEdges(cells());
}

bool TableHeaderRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_rows) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
