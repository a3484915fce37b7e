#include "features/stock/presentation/widgets/stock_table_view.h"

#include "core/utils/app_clock.h"
#include "core/utils/app_colors.h"
#include "core/utils/column_split.h"
#include "features/stock/presentation/widgets/stock_row_controls.h"
#include "features/stock/presentation/widgets/stock_row_delegate.h"
#include "features/stock/presentation/widgets/stock_table_model.h"
#include "i18n/translations.h"

#include <QHoverEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

namespace {
// The header cells' fill: 0xFF2D3E44 at 80 %.
const QColor kHeaderCell(0x2D, 0x3E, 0x44, 204);
} // namespace

StockTableHeader::StockTableHeader(QWidget *parent)
    : TableHeaderRow(StockTableLayout::columnWeights(), QStringLiteral("stock"), parent) {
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
    const QList<QRectF> cells = this->cells();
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
    , m_shimmer(new QVariantAnimation(this))
    , m_controls(new StockRowControls(this)) {
    setObjectName(QStringLiteral("stockTable"));
    setModel(model);
    setItemDelegate(m_delegate);
    m_delegate->setHoverLevel([this](int row) { return hoverLevel(row); });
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
    setProperty("columnGroup", QStringLiteral("stock"));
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
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_fades.clear();
        m_hoveredRow = -1;
        m_controls->place();
    });
    m_fadeTick.setInterval(16);
    connect(&m_fadeTick, &QTimer::timeout, this, &StockTableView::stepFades);
    updateShimmer();
}

qreal StockTableView::levelOf(const Fade &fade) const {
    const qreal t = qMin<qreal>(1.0, fade.clock.elapsed() / qreal(AppClock::ms(kHoverFadeMs)));
    return fade.from + (fade.to - fade.from) * t;
}

qreal StockTableView::hoverLevel(int row) const {
    const auto found = m_fades.constFind(row);
    if (found != m_fades.constEnd())
        return levelOf(*found);
    return 0;
}

void StockTableView::setHoveredRow(int row) {
    if (row == m_hoveredRow)
        return;
    auto fadeTo = [this](int r, qreal target) {
        if (r < 0)
            return;
        Fade fade;
        fade.from = hoverLevel(r);
        fade.to = target;
        fade.clock.start();
        m_fades.insert(r, fade);
    };
    fadeTo(m_hoveredRow, 0);
    fadeTo(row, 1);
    m_hoveredRow = row;
    if (!m_fadeTick.isActive())
        m_fadeTick.start();
    viewport()->update();
}

// Repaints while a fade runs; a row that has faded out is forgotten.
void StockTableView::stepFades() {
    for (auto it = m_fades.begin(); it != m_fades.end();) {
        const bool done = it->clock.elapsed() >= AppClock::ms(kHoverFadeMs);
        if (done && it->to == 0)
            it = m_fades.erase(it);
        else
            ++it;
    }
    bool running = false;
    for (const Fade &fade : std::as_const(m_fades))
        running = running || fade.clock.elapsed() < AppClock::ms(kHoverFadeMs);
    if (!running)
        m_fadeTick.stop();
    viewport()->update();
}

bool StockTableView::viewportEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QModelIndex index = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        setHoveredRow(index.isValid() && m_model->productAt(index.row()) ? index.row() : -1);
        break;
    }
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHoveredRow(-1);
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void StockTableView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    m_controls->place();
}

void StockTableView::resizeEvent(QResizeEvent *event) {
    QListView::resizeEvent(event);
    m_controls->place();
}

void StockTableView::updateGeometries() {
    QListView::updateGeometries();
    m_controls->place();
}

void StockTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QListView::currentChanged(current, previous);
    m_controls->place();
}

QVariantList StockTableView::columnEdges() const {
    return ::columnEdges(StockTableLayout::cells(QRectF(viewport()->geometry())));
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
