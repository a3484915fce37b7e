#include "features/stock/presentation/widgets/stock_table_view.h"

#include "core/utils/app_colors.h"
#include "features/stock/presentation/widgets/stock_row_delegate.h"
#include "features/stock/presentation/widgets/stock_table_model.h"
#include "i18n/translations.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

namespace {
// The header cells' fill: 0xFF2D3E44 at 80 %.
const QColor kHeaderCell(0x2D, 0x3E, 0x44, 204);
} // namespace

StockTableHeader::StockTableHeader(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("stockTableHeader"));
    setFixedHeight(StockTableLayout::kHeaderHeight);
    setAccessibleName(labels().join(QStringLiteral(", ")));
}

QSize StockTableHeader::sizeHint() const {
    return {600, StockTableLayout::kHeaderHeight};
}

QStringList StockTableHeader::labels() const {
    const auto &s = t().stock;
    return {s.number, s.name, s.productStatus, s.price, s.dateAdded, s.manage, s.quantity};
}

void StockTableHeader::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QFont bold = font();
    bold.setPointSizeF(13);
    bold.setBold(true);
    p.setFont(bold);
    const QStringList texts = labels();
    const QList<QRectF> cells = StockTableLayout::cells(QRectF(rect()));
    for (int i = 0; i < cells.size(); ++i) {
        const QRectF cell = cells.at(i);
        p.setPen(QPen(AppColors::whiteAt(0.24), 1));
        p.setBrush(kHeaderCell);
        p.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(AppColors::whiteAt(0.7));
        const QRectF inner = cell.adjusted(4, 0, -4, 0);
        p.drawText(inner, Qt::AlignCenter,
                   p.fontMetrics().elidedText(texts.value(i), Qt::ElideRight, int(inner.width())));
    }
}

StockTableView::StockTableView(StockTableModel *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new StockRowDelegate(this))
    , m_shimmer(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("stockTable"));
    setModel(model);
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(t().stock.warehouse);
    setStyleSheet(
        QStringLiteral("QListView { background: transparent; border: none; }"
                       "QScrollBar:vertical { background: transparent; width: 8px; }"
                       "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 60); "
                       "border-radius: 4px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    viewport()->setAutoFillBackground(false);

    m_shimmer->setStartValue(0.0);
    m_shimmer->setEndValue(1.0);
    m_shimmer->setDuration(1500);
    m_shimmer->setLoopCount(-1);
    connect(m_shimmer, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_delegate->setShimmerPhase(value.toReal());
        viewport()->update();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &StockTableView::updateShimmer);
    updateShimmer();
}

QRect StockTableView::rowRect(int row) const {
    return visualRect(m_model->index(row, 0));
}

void StockTableView::updateShimmer() {
    if (m_model->isLoading()) {
        if (m_shimmer->state() != QAbstractAnimation::Running)
            m_shimmer->start();
    } else {
        m_shimmer->stop();
    }
}

void StockTableView::keyPressEvent(QKeyEvent *event) {
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row >= 0 && m_model->productAt(row)) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit m_delegate->editRequested(row);
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            emit m_delegate->deleteRequested(row);
            return;
        }
    }
    QListView::keyPressEvent(event);
}
