#include "features/stock/presentation/widgets/stock_row_delegate.h"

#include "core/utils/app_colors.h"
#include "core/widgets/assets/app_icons.h"
#include "core/utils/column_split.h"
#include "core/widgets/looks/soft_shadow.h"
#include "core/widgets/text/text_layout.h"
#include "features/stock/presentation/pages/stock_filter.h"
#include "features/stock/presentation/widgets/stock_table_model.h"
#include "i18n/translations.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
const QColor kPending(0xFF, 0xC1, 0x07);
const QColor kRejected(0xFF, 0x52, 0x52);
const QColor kApproved(0x00, 0xC8, 0x53);
const QColor kEditBlue(0x21, 0x96, 0xF3);
constexpr int kIconSize = 20;

QFont sized(QFont font, qreal points, bool bold) {
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void frameCell(QPainter *p, const QRectF &cell, const QColor &fill) {
    p->setPen(QPen(AppColors::selectionTeal, 1));
    p->setBrush(fill);
    p->drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
}

void drawIcon(QPainter *p, const QRectF &area, const QString &name, const QColor &color) {
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = AppIcons::pixmap(name, kIconSize, color, dpr);
    const QPointF at(area.center().x() - kIconSize / 2.0, area.center().y() - kIconSize / 2.0);
    p->drawPixmap(at, icon);
}
} // namespace

StockRowTexts StockRowTexts::of(int row, const Product &product) {
    const auto &stock = t().stock;
    StockRowTexts texts;
    texts.number = QString::number(row + 1);
    texts.name = product.name;
    switch (stockStatusGroup(product.status)) {
    case StockStatusGroup::approved:
        texts.statusLabel = stock.approved;
        texts.statusFill = kApproved;
        texts.statusText = Qt::white;
        break;
    case StockStatusGroup::rejected:
        texts.statusLabel = stock.rejected;
        texts.statusFill = kRejected;
        texts.statusText = Qt::white;
        break;
    case StockStatusGroup::pending:
    case StockStatusGroup::other:
        texts.statusLabel = stock.pending;
        texts.statusFill = kPending;
        texts.statusText = Qt::black;
        break;
    }
    texts.price = product.price + QStringLiteral(" UZS");
    texts.date = product.createdAt ? product.createdAt->left(10) : QStringLiteral("-");
    texts.quantity = QString::number(product.quantity);
    return texts;
}

namespace StockTableLayout {
const QList<int> &columnWeights() {
    static const QList<int> weights{1, 3, 3, 3, 3, 2, 1};
    return weights;
}

QList<QRectF> cells(const QRectF &row) {
    return splitColumns(QRectF(row.left(), row.top(), row.width(), kRowHeight), columnWeights());
}

QRectF editArea(const QRectF &row) {
    const QRectF cell = cells(row).value(manage);
    return QRectF(cell.left(), cell.top(), cell.width() / 2, cell.height());
}

QRectF deleteArea(const QRectF &row) {
    const QRectF cell = cells(row).value(manage);
    return QRectF(cell.left() + cell.width() / 2, cell.top(), cell.width() / 2, cell.height());
}
} // namespace StockTableLayout

void StockRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    using namespace StockTableLayout;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF row(option.rect);
    const auto *model = qobject_cast<const StockTableModel *>(index.model());
    const Product *product = model ? model->productAt(index.row()) : nullptr;
    if (!product) {
        paintPlaceholder(p, row);
        p->restore();
        return;
    }

    const QRectF body(row.left(), row.top(), row.width(), kRowHeight);
    // A faint shadow under the row, then the hover veil over it, faded in and out by the view.
    paintShadow(p, body);
    const qreal hover =
        m_hoverLevel ? m_hoverLevel(index.row()) : ((option.state & QStyle::State_MouseOver) ? 1 : 0);
    if (hover > 0)
        p->fillRect(body, AppColors::whiteAt(0.05 * hover));

    const StockRowTexts texts = StockRowTexts::of(index.row(), *product);
    const QList<QRectF> boxes = cells(row);
    const QFont plain = sized(option.font, 12, false);
    auto textCell = [&](Column column, const QString &text) {
        const QRectF cell = boxes.value(column);
        frameCell(p, cell, AppColors::glassBackground);
        p->setFont(plain);
        p->setPen(Qt::white);
        const QRectF inner = cell.adjusted(6, 0, -6, 0);
        p->drawText(inner, Qt::AlignCenter,
                    TextLayout::elided(text, plain, int(inner.width())));
    };
    textCell(number, texts.number);
    textCell(name, texts.name);
    {
        const QRectF cell = boxes.value(status);
        frameCell(p, cell, texts.statusFill);
        const QFont bold = sized(option.font, 12, true);
        p->setFont(bold);
        p->setPen(texts.statusText);
        const QRectF inner = cell.adjusted(6, 0, -6, 0);
        p->drawText(inner, Qt::AlignCenter,
                    QFontMetrics(bold).elidedText(texts.statusLabel, Qt::ElideRight, int(inner.width())));
    }
    textCell(price, texts.price);
    textCell(date, texts.date);
    {
        const QRectF edit = editArea(row);
        const QRectF remove = deleteArea(row);
        frameCell(p, edit, AppColors::glassBackground);
        frameCell(p, remove, AppColors::glassBackground);
        drawIcon(p, edit, QStringLiteral("edit"), kEditBlue);
        drawIcon(p, remove, QStringLiteral("delete"), kRejected);
    }
    textCell(quantity, texts.quantity);
    if (option.state & QStyle::State_HasFocus) { // the keyboard's current row
        p->setPen(QPen(AppColors::whiteAt(0.8), 1.5));
        p->setBrush(Qt::NoBrush);
        p->drawRect(body.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    p->restore();
}

void StockRowDelegate::paintShadow(QPainter *p, const QRectF &body) const {
    const QSize size = body.size().toSize();
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // All rows have one size: one shadow image serves them all until the width changes.
    if (m_shadow.isNull() || m_shadowSize != size || !qFuzzyCompare(m_shadow.devicePixelRatio(), dpr)) {
        const QSize area = size + QSize(2 * kShadowSpread, 2 * kShadowSpread);
        QPainterPath shape;
        shape.addRect(QRectF(kShadowSpread, kShadowSpread, size.width(), size.height()));
        m_shadow = SoftShadow::render(area, shape, QColor(0, 0, 0, 36), kShadowSpread, dpr);
        m_shadowSize = size;
    }
    SoftShadow::draw(*p, body.topLeft() + QPointF(-kShadowSpread, -kShadowSpread + 2), m_shadow);
}

void StockRowDelegate::paintPlaceholder(QPainter *p, const QRectF &row) const {
    using namespace StockTableLayout;
    const QRectF body(row.left(), row.top(), row.width(), kRowHeight);
    for (const QRectF &cell : cells(row)) {
        p->setPen(QPen(AppColors::whiteAt(0.08), 1));
        p->setBrush(AppColors::glassBackground);
        p->drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // The shimmer: a soft band of white at 10 % sweeping from left to right.
    const qreal band = body.width() * 0.35;
    const qreal x = body.left() - band + (body.width() + 2 * band) * m_shimmer;
    QLinearGradient sweep(QPointF(x - band / 2, 0), QPointF(x + band / 2, 0));
    sweep.setColorAt(0, QColor(255, 255, 255, 0));
    sweep.setColorAt(0.5, AppColors::whiteAt(0.10));
    sweep.setColorAt(1, QColor(255, 255, 255, 0));
    p->fillRect(body, sweep);
}

QSize StockRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    // No width of its own: the list stretches every row to its viewport. A width taken from the
    // option would be the list's contents as they were before its scroll bar showed, kept for all rows.
    return QSize(1, StockTableLayout::kRowHeight + StockTableLayout::kRowGap);
}

bool StockRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index) {
    const auto *stock = qobject_cast<const StockTableModel *>(model);
    if (!stock || !stock->productAt(index.row()))
        return false;
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QRectF row(option.rect);
    const QPointF at = mouse->position();
    if (StockTableLayout::editArea(row).contains(at)) {
        emit editRequested(index.row());
        return true;
    }
    if (StockTableLayout::deleteArea(row).contains(at)) {
        emit deleteRequested(index.row());
        return true;
    }
    return false;
}

bool StockRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index) {
    const auto *stock = qobject_cast<const StockTableModel *>(index.model());
    if (event->type() != QEvent::ToolTip || !stock || !stock->productAt(index.row()))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRectF row(option.rect);
    QString tip;
    if (StockTableLayout::editArea(row).contains(event->pos()))
        tip = t().stock.edit;
    else if (StockTableLayout::deleteArea(row).contains(event->pos()))
        tip = t().stock.delete_;
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}
