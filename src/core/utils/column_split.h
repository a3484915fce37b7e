#pragma once

#include <QList>
#include <QRectF>
#include <QVariantList>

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

// The edges of a row's columns from left to right: each column's left edge, then the last one's right
// edge. A table's parts publish them (the "columnEdges" property) so that their header and rows can be
// held to the same edges.
inline QVariantList columnEdges(const QList<QRectF> &columns) {
    QVariantList edges;
    for (const QRectF &column : columns)
        edges.append(column.left());
    if (!columns.isEmpty())
        edges.append(columns.last().right());
    return edges;
}
