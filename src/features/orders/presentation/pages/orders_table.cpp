#include "features/orders/presentation/pages/orders_table.h"

#include "core/utils/app_colors.h"
#include "core/utils/column_split.h"
#include "i18n/translations.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kHeaderFill(0x37, 0x4D, 0x54);
const QColor kHeaderText(0xAA, 0xB2, 0xB5);
constexpr int kRowHeight = 50;

void drawRuleRight(QPainter &p, const QRectF &cell) {
    p.setPen(QPen(AppColors::whiteAt(0.12), 1));
    p.drawLine(QPointF(cell.right() - 0.5, cell.top()), QPointF(cell.right() - 0.5, cell.bottom()));
}

QFont sized(QFont font, qreal points, bool bold) {
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
} // namespace

OrderStatusBadge orderStatusBadge(const QString &word) {
    const auto &orders = t().orders;
    if (word == QLatin1String("Qabul qilindi") || word == QLatin1String("Accepted"))
        return {orders.accepted, QColor(0x00, 0xC8, 0x53)};
    if (word == QLatin1String("Rad etildi") || word == QLatin1String("Rejected"))
        return {orders.rejected, QColor(0xFF, 0x00, 0x00)};
    if (word == QLatin1String("New") || word == QLatin1String("Yangi"))
        return {orders.statusNew, AppColors::selectionTeal};
    return {word, AppColors::quietGrey};
}

const QList<int> &orderColumnWeights() {
    static const QList<int> weights{1, 3, 2, 2, 3, 3, 6, 3};
    return weights;
}

OrdersTableHeader::OrdersTableHeader(QWidget *parent)
    : TableHeaderRow(orderColumnWeights(), QStringLiteral("orders"), parent) {
    setObjectName(QStringLiteral("ordersTableHeader"));
    setFixedHeight(kRowHeight);
    setAccessibleName(labels().join(QStringLiteral(", ")));
}

QStringList OrdersTableHeader::labels() const {
    const auto &o = t().orders;
    return {o.number,       o.date,   o.orderNumber, o.paymentType,
            o.totalPayment, o.status, o.fullName,    o.phoneNumber};
}

void OrdersTableHeader::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The strip: rounded at the top as the panel is, square at the foot where the rule follows.
    const QRectF box(rect());
    const qreal r = kCornerRadius;
    QPainterPath strip;
    strip.moveTo(box.left(), box.bottom() + 1);
    strip.lineTo(box.left(), box.top() + r);
    strip.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    strip.lineTo(box.right() + 1 - r, box.top());
    strip.arcTo(QRectF(box.right() + 1 - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    strip.lineTo(box.right() + 1, box.bottom() + 1);
    strip.closeSubpath();
    p.fillPath(strip, kHeaderFill);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QList<QRectF> cells = this->cells();
    const QStringList texts = labels();
    p.setFont(sized(font(), 13, true));
    for (int i = 0; i < cells.size(); ++i) {
        const QRectF cell = cells.at(i);
        p.setPen(kHeaderText);
        const QRectF inner = cell.adjusted(4, 0, -4, 0);
        p.drawText(inner, Qt::AlignCenter,
                   p.fontMetrics().elidedText(texts.value(i), Qt::ElideRight, int(inner.width())));
        if (i + 1 < cells.size())
            drawRuleRight(p, cell);
    }
}

OrdersTableRow::OrdersTableRow(int position, OrderRow order, QWidget *parent)
    : QWidget(parent)
    , m_position(position)
    , m_order(std::move(order)) {
    setObjectName(QStringLiteral("ordersTableRow"));
    setFixedHeight(kRowHeight);
    setAttribute(Qt::WA_Hover);
    QStringList spoken{QString::number(position)};
    for (const QString &key : orderRowKeys())
        spoken.append(key == QLatin1String("holati") ? orderStatusBadge(m_order.value(key)).label
                                                     : m_order.value(key));
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setProperty("columnGroup", QStringLiteral("orders"));
}

QVariantList OrdersTableRow::columnEdges() const {
    return ::columnEdges(splitColumns(QRectF(rect()), orderColumnWeights()));
}

void OrdersTableRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (m_pressed)
        p.fillRect(box, AppColors::whiteAt(0.1));
    else if (m_hovered)
        p.fillRect(box, AppColors::whiteAt(0.05));
    const QRectF cellsBox = box.adjusted(0, 0, 0, -1);
    const QList<QRectF> cells = splitColumns(cellsBox, orderColumnWeights());
    const QStringList &keys = orderRowKeys();
    const QFont plain = sized(font(), 12, false);
    for (int i = 0; i < cells.size(); ++i) {
        const QRectF cell = cells.at(i);
        if (i == 5) { // the status badge
            const OrderStatusBadge badge = orderStatusBadge(m_order.value(QStringLiteral("holati")));
            const QFont bold = sized(font(), 11, true);
            const QFontMetricsF metrics(bold);
            const qreal w = qMin(cell.width() - 12, metrics.horizontalAdvance(badge.label) + 24);
            const QRectF pill(cell.center().x() - w / 2, cell.center().y() - 13, w, 26);
            QColor fill = badge.color;
            fill.setAlphaF(0.15f);
            QColor frame = badge.color;
            frame.setAlphaF(0.5f);
            p.setPen(QPen(frame, 1));
            p.setBrush(fill);
            p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
            p.setFont(bold);
            p.setPen(badge.color);
            p.drawText(pill.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                       QFontMetrics(bold).elidedText(badge.label, Qt::ElideRight, int(pill.width() - 16)));
        } else {
            QString text;
            int align = Qt::AlignCenter;
            QRectF inner = cell.adjusted(6, 0, -6, 0);
            if (i == 0) {
                text = QString::number(m_position);
                p.setFont(sized(font(), 12, true));
            } else {
                // Columns 2 to 8 hold the row's keys in order.
                text = m_order.value(keys.value(i - 1));
                p.setFont(plain);
                if (i == 6) { // the name: left, 10 in from both sides
                    align = Qt::AlignLeft | Qt::AlignVCenter;
                    inner = cell.adjusted(10, 0, -10, 0);
                }
            }
            p.setPen(Qt::white);
            p.drawText(inner, align, p.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width())));
        }
        if (i + 1 < cells.size())
            drawRuleRight(p, cell);
    }
    p.setPen(QPen(AppColors::whiteAt(0.12), 1));
    p.drawLine(QPointF(0, box.bottom() - 0.5), QPointF(box.right(), box.bottom() - 0.5));
}

void OrdersTableRow::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void OrdersTableRow::leaveEvent(QEvent *event) {
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void OrdersTableRow::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    event->accept();
}

void OrdersTableRow::mouseReleaseEvent(QMouseEvent *event) {
    m_pressed = false;
    update();
    event->accept();
}
