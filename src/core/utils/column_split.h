#pragma once

#include <QList>
#include <QRectF>

// Splits a row into columns by flex weights: each column takes its weight's share of the width.
inline QList<QRectF> splitColumns(const QRectF &row, const QList<int> &weights) {
    int total = 0;
    for (int w : weights)
        total += w;
    QList<QRectF> columns;
    if (total <= 0)
        return columns;
    qreal x = row.left();
    for (int w : weights) {
        const qreal width = row.width() * w / total;
        columns.append(QRectF(x, row.top(), width, row.height()));
        x += width;
    }
    return columns;
}
