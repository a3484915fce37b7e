#include "features/stock/presentation/widgets/stock_filter_bar.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/looks/progress_ring.h"
#include "i18n/translations.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <cmath>

namespace {
// The controls' rim (white at 12 %) and the open menu's ground (the glass colour, nearly opaque so the
// table does not show through the list).
const QColor kFilterRim = AppColors::whiteAt(0.12);
const QColor kStatusMenuGround = QColor(0x2D, 0x3E, 0x44, 235);
} // namespace

const QList<std::pair<QString, QColor>> &StockStatusButton::statusColors() {
    static const QList<std::pair<QString, QColor>> colors{
        {QStringLiteral("all"), QColor(Qt::transparent)},
        {QStringLiteral("pending"), QColor(0xFF, 0xC1, 0x07)},
        {QStringLiteral("rejected"), QColor(0xFF, 0x52, 0x52)},
        {QStringLiteral("approved"), QColor(0x00, 0xC8, 0x53)},
    };
    return colors;
}

QString StockStatusButton::labelOf(const QString &value) {
    const auto &stock = t().stock;
    if (value == QLatin1String("all"))
        return stock.allProducts;
    if (value == QLatin1String("pending"))
        return stock.pending;
    if (value == QLatin1String("rejected"))
        return stock.rejected;
    if (value == QLatin1String("approved"))
        return stock.approved;
    return {};
}

StockStatusButton::StockStatusButton(QWidget *parent)
    : QPushButton(parent)
    , m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("stockStatusButton"));
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // may be short of its widest label
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton#stockStatusButton { background-color: ") +
                  cssColor(AppColors::glassBackground) +
                  QStringLiteral("; color: white; font-weight: bold; font-size: 12pt; border: 1px solid ") +
                  cssColor(kFilterRim) +
                  QStringLiteral("; border-radius: 8px; padding: 0 34px 0 14px; text-align: left; }"
                                 "QPushButton#stockStatusButton:focus { border: 1px solid #00ADB5; }"
                                 "QPushButton#stockStatusButton::menu-indicator { subcontrol-origin: "
                                 "padding; subcontrol-position: right center;"
                                 " right: 10px; }"));
    m_menu->setObjectName(QStringLiteral("stockStatusMenu"));
    m_menu->setStyleSheet(QStringLiteral("QMenu { background-color: ") + cssColor(kStatusMenuGround) +
                          QStringLiteral("; border: 1px solid ") + cssColor(kFilterRim) +
                          QStringLiteral("; padding: 4px; }"));
    for (const auto &[value, color] : statusColors()) {
        auto *strip = new QLabel(labelOf(value));
        strip->setTextFormat(Qt::PlainText);
        strip->setMinimumWidth(200);
        const QColor text = value == QLatin1String("pending") ? QColor(Qt::black) : QColor(Qt::white);
        strip->setStyleSheet(QStringLiteral("QLabel { background-color: ") + cssColor(color) +
                             QStringLiteral("; color: ") + cssColor(text) +
                             QStringLiteral("; font-weight: bold; font-size: 12pt; padding: 10px 14px;"
                                            " border-radius: 6px; margin: 2px; }"));
        auto *action = new QWidgetAction(m_menu);
        action->setDefaultWidget(strip);
        action->setText(labelOf(value));
        action->setData(value);
        m_menu->addAction(action);
        connect(action, &QAction::triggered, this, [this, value = value] { emit chosen(value); });
    }
    setMenu(m_menu);
    setValue(QStringLiteral("all"));
}

void StockStatusButton::setValue(const QString &value) {
    m_value = value;
    setText(labelOf(value));
    showLabel();
    updateGeometry();
    setAccessibleName(t().stock.productStatus + QStringLiteral(": ") + labelOf(value));
}

QSize StockStatusButton::sizeHint() const {
    // As wide as the chosen value's whole label (the text shown may be cut).
    QSize hint = QPushButton::sizeHint();
    const QFontMetrics metrics(font());
    hint.setWidth(hint.width() - metrics.horizontalAdvance(text()) + metrics.horizontalAdvance(labelOf(m_value)));
    return hint;
}

QSize StockStatusButton::minimumSizeHint() const {
    // On a short row the label gives way, down to a few letters and the ellipsis.
    const QFontMetrics metrics(font());
    return {kTextRoom + metrics.averageCharWidth() * 4 + metrics.horizontalAdvance(QChar(0x2026)),
            QPushButton::minimumSizeHint().height()};
}

void StockStatusButton::resizeEvent(QResizeEvent *event) {
    QPushButton::resizeEvent(event);
    showLabel();
}

void StockStatusButton::showLabel() {
    const QString full = labelOf(m_value);
    const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, qMax(0, width() - kTextRoom));
    if (shown != text())
        setText(shown);
    setToolTip(shown == full ? QString() : full);
}

DateChip::DateChip(QWidget *parent)
    : QPushButton(parent)
    , m_text(new QLabel(this))
    , m_calendar(new QLabel(this))
    , m_clear(new QToolButton(this)) {
    setObjectName(QStringLiteral("stockDateChip"));
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    setToolTip(t().stock.selectDateRange);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 8, 0);
    row->setSpacing(8);
    m_text->setObjectName(QStringLiteral("stockDateChipText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setStyleSheet(QStringLiteral("color: ") + cssColor(AppColors::whiteAt(0.7)) +
                          QStringLiteral("; font-size: 12pt; background: transparent;"));
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_calendar->setPixmap(
        AppIcons::pixmap(QStringLiteral("calendar"), 18, AppColors::whiteAt(0.7), devicePixelRatioF()));
    m_calendar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clear->setObjectName(QStringLiteral("stockDateClear"));
    m_clear->setIcon(AppIcons::icon(QStringLiteral("close"), 16, QColor(0xFF, 0x52, 0x52)));
    m_clear->setIconSize(QSize(16, 16));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; padding: 2px; }"));
    // The string table has no word for clearing: the toolkit's own translated "Reset" names the icon.
    const QString reset = QCoreApplication::translate("QPlatformTheme", "Reset");
    m_clear->setToolTip(reset);
    m_clear->setAccessibleName(reset);
    connect(m_clear, &QToolButton::clicked, this, &DateChip::cleared);
    row->addWidget(m_text);
    row->addWidget(m_calendar);
    row->addWidget(m_clear);
    setRange(std::nullopt, std::nullopt);
}

QString DateChip::chipText(const std::optional<QDate> &start, const std::optional<QDate> &end) {
    if (!start || !end)
        return t().stock.selectDate;
    return QString::number(start->day()) + QStringLiteral(".") + QString::number(start->month()) +
           QStringLiteral(" - ") + QString::number(end->day()) + QStringLiteral(".") +
           QString::number(end->month()) + QStringLiteral(".") + QString::number(end->year());
}

void DateChip::setRange(const std::optional<QDate> &start, const std::optional<QDate> &end) {
    const bool set = start && end;
    m_text->setText(chipText(start, end));
    m_clear->setVisible(set);
    setAccessibleName(t().stock.selectDateRange + QStringLiteral(": ") + chipText(start, end));
    setStyleSheet(QStringLiteral("QPushButton#stockDateChip { background-color: ") +
                  cssColor(AppColors::glassBackground) +
                  QStringLiteral("; border-radius: 8px; padding: 0; border: 1px solid ") +
                  (set ? cssColor(AppColors::selectionTeal) : cssColor(kFilterRim)) +
                  QStringLiteral("; }"
                                 "QPushButton#stockDateChip:focus { border: 1px solid #00ADB5; }"));
    // The chip is as wide as what it holds: the text, the calendar and the clear icon when shown.
    setMinimumWidth(layout()->sizeHint().width());
    updateGeometry();
}

ExportButton::ExportButton(const QString &text, const QString &iconName, const QColor &from, const QColor &to,
                           const QString &tooltip, QWidget *parent)
    : QPushButton(text, parent) {
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tooltip);
    setAccessibleName(text);
    setAccessibleDescription(tooltip);
    m_icon = AppIcons::icon(iconName, 18, Qt::white);
    m_tooltip = tooltip;
    setIcon(m_icon);
    setIconSize(QSize(18, 18));
    setStyleSheet(
        QStringLiteral("QPushButton { color: white; font-weight: bold; font-size: 12pt; border: none;"
                       " border-radius: 8px; padding: 0 16px;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 ") +
        cssColor(from) + QStringLiteral(", stop:1 ") + cssColor(to) +
        QStringLiteral("); }"
                       "QPushButton:focus { border: 2px solid white; }"));
}

void ExportButton::setBusy(bool busy) {
    if (busy == isBusy())
        return;
    if (!busy) {
        delete m_turn;
        m_turn = nullptr;
        setIcon(m_icon);
        setAccessibleDescription(m_tooltip);
        return;
    }
    m_turn = new QTimer(this);
    m_turn->setInterval(40);
    connect(m_turn, &QTimer::timeout, this, [this] {
        m_phase = std::fmod(m_phase + 0.04, 1.0);
        paintTurn();
    });
    m_turn->start();
    m_phase = 0;
    paintTurn();
    setAccessibleDescription(t().core.loading);
}

void ExportButton::paintTurn() {
    const qreal ratio = devicePixelRatioF();
    QPixmap frame(QSize(18, 18) * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    ProgressRing::paint(painter, QRectF(1, 1, 16, 16), -1, m_phase, Qt::white, AppColors::whiteAt(0.35), 2);
    painter.end();
    setIcon(QIcon(frame));
}

StockFilterLayout::StockFilterLayout(QWidget *controls, QWidget *search, QWidget *bar)
    : QLayout(bar) {
    addWidget(controls);
    addWidget(search);
}

StockFilterLayout::~StockFilterLayout() {
    qDeleteAll(m_items);
}

void StockFilterLayout::addItem(QLayoutItem *item) {
    m_items.append(item);
}

QLayoutItem *StockFilterLayout::itemAt(int index) const {
    return m_items.value(index);
}

QLayoutItem *StockFilterLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int StockFilterLayout::searchLeast() const {
    return search() ? search()->minimumSize().width() : 0;
}

bool StockFilterLayout::oneLine(int innerWidth) const {
    if (!controls() || !search())
        return true;
    return controls()->sizeHint().width() + kGap + searchLeast() <= innerWidth;
}

QSize StockFilterLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const int controlsWidth = controls() ? controls()->sizeHint().width() : 0;
    return {m.left() + controlsWidth + kGap + searchLeast() + m.right(), m.top() + 40 + m.bottom()};
}

QSize StockFilterLayout::minimumSize() const {
    // On a narrow bar the search has a line of its own; the controls then give way down to their least.
    const QMargins m = contentsMargins();
    const int controlsLeast = controls() ? controls()->minimumSize().width() : 0;
    return {m.left() + qMax(controlsLeast, searchLeast()) + m.right(), m.top() + 40 + m.bottom()};
}

int StockFilterLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int controlsHeight = controls() ? controls()->sizeHint().height() : 40;
    const int searchHeight = search() ? search()->sizeHint().height() : 40;
    const int inner = oneLine(width - m.left() - m.right()) ? qMax(controlsHeight, searchHeight)
                                                             : controlsHeight + kLineGap + searchHeight;
    return m.top() + inner + m.bottom();
}

void StockFilterLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    if (!controls() || !search())
        return;
    const QRect box = rect.marginsRemoved(contentsMargins());
    const int controlsHeight = controls()->sizeHint().height();
    const int searchHeight = search()->sizeHint().height();
    m_ownLine = !oneLine(box.width());
    if (!m_ownLine) {
        const int controlsWidth = controls()->sizeHint().width();
        controls()->setGeometry(QRect(box.left(), box.top(), controlsWidth, controlsHeight));
        search()->setGeometry(QRect(box.left() + controlsWidth + kGap, box.top(),
                                    box.width() - controlsWidth - kGap, searchHeight));
        return;
    }
    controls()->setGeometry(QRect(box.left(), box.top(), box.width(), controlsHeight));
    search()->setGeometry(QRect(box.left(), box.top() + controlsHeight + kLineGap, box.width(), searchHeight));
}
