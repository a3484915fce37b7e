#pragma once

#include "core/widgets/lists/table_header_row.h"
#include "features/orders/data/models/order_row.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QWidget>

// The badge of an order's status word, compared exactly: its label in the interface language and
// its colour; a word outside the three groups shows itself in grey.
struct OrderStatusBadge {
    QString label;
    QColor color;
};
OrderStatusBadge orderStatusBadge(const QString &word);

// The flex weights of the orders table's eight columns.
const QList<int> &orderColumnWeights();

// The orders table's header row: eight labels on the dark strip, rules between the cells, over the
// same columns as the rows. The strip's top corners follow the panel's rounding.
class OrdersTableHeader : public TableHeaderRow {
    Q_OBJECT
public:
    // The radius of the strip's top corners: the panel's, less the panel's inner margin.
    static constexpr qreal kCornerRadius = 11;
    explicit OrdersTableHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {600, 50}; }
    QStringList labels() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One painted order row, 50 high: the number in bold, the texts centred (the name left), the badge;
// filled faintly while the pointer is over it. A click does nothing.
class OrdersTableRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariantList columnEdges READ columnEdges)
public:
    QVariantList columnEdges() const;
    OrdersTableRow(int position, OrderRow order, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {600, 50}; }

    int position() const { return m_position; }
    const OrderRow &order() const { return m_order; }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_position;
    OrderRow m_order;
    bool m_hovered = false;
    bool m_pressed = false;
};
