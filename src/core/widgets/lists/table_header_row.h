#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QVariantList>
#include <QWidget>

// The header row of a table whose rows scroll in a view beside a scroll bar: its columns span the rows'
// area (the view's viewport), not its own width, so header and rows share every column edge and the
// header leaves the scroll bar's width free too. It follows the area as it moves or resizes (the scroll
// bar showing or hiding); while the area is hidden (an empty state in its place) the columns span the
// header's own width. Subclasses paint the cells of `cells()`.
class TableHeaderRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariantList columnEdges READ columnEdges)
public:
    TableHeaderRow(QList<int> weights, const QString &columnGroup, QWidget *parent = nullptr);

    // The widget the rows span; the header repaints when it moves, resizes, shows or hides.
    void followRows(QWidget *rowsArea);
    // The box the columns span, in the header's coordinates, its full height.
    QRectF columnBox() const;
    QList<QRectF> cells() const;
    QVariantList columnEdges() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<int> m_weights;
    QPointer<QWidget> m_rows;
};
