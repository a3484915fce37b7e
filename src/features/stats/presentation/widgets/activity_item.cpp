#include "features/stats/presentation/widgets/activity_item.h"

#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/utils/app_colors.h"
#include "core/utils/plain_text.h"
#include "i18n/translations.h"

#include <QPainter>
#include <QVariantAnimation>

ActivityItem::ActivityItem(Item item, std::optional<qint64> regionId, std::optional<QString> regionName,
                           QWidget *parent)
    : QAbstractButton(parent)
    , m_item(std::move(item))
    , m_regionId(regionId)
    , m_regionName(std::move(regionName))
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("activityItem"));
    setText(m_item.name);
    setAccessibleName(m_item.name + QStringLiteral(": ") + countText());
    setToolTip(plainTextTip(m_item.name));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &ActivityItem::open);
}

QString ActivityItem::countText() const {
    return QString::number(m_item.count) + QStringLiteral(" ") + t().statsScreen.unit;
}

void ActivityItem::open() {
    if (m_item.id == -1)
        return;
    Providers::of<SidebarProvider>().goToActivity(m_item.id, m_item.name, m_regionId, m_regionName);
}

void ActivityItem::enterEvent(QEnterEvent *event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void ActivityItem::leaveEvent(QEvent *event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void ActivityItem::setHovered(bool hovered) {
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(hovered ? 1.0 : 0.0);
    m_animation->start();
}

void ActivityItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_progress;
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = AppColors::whiteAt(0.05 + 0.07 * t);
    const QColor quiet = AppColors::whiteAt(0.1);
    const QColor teal = AppColors::selectionTeal;
    const QColor rim = QColor::fromRgbF(quiet.redF() + (teal.redF() - quiet.redF()) * t,
                                        quiet.greenF() + (teal.greenF() - quiet.greenF()) * t,
                                        quiet.blueF() + (teal.blueF() - quiet.blueF()) * t,
                                        quiet.alphaF() + (1.0 - quiet.alphaF()) * t);
    p.setBrush(fill);
    p.setPen(QPen(rim, 1));
    p.drawRoundedRect(box, 10, 10);
    if (hasFocus()) {
        p.setPen(QPen(AppColors::selectionTeal, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 10, 10);
    }

    QFont countFont = font();
    countFont.setPointSize(13);
    countFont.setBold(true);
    const QString count = countText();
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    const QRectF inner = box.adjusted(14, 0, -14, 0);

    QFont nameFont = font();
    nameFont.setPointSize(13);
    nameFont.setBold(m_hovered);
    p.setFont(nameFont);
    p.setPen(Qt::white);
    const QRectF nameBox(inner.left(), inner.top(), qMax(0.0, inner.width() - countWidth - 12),
                         inner.height());
    p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(nameFont).elidedText(m_item.name, Qt::ElideRight, int(nameBox.width())));

    p.setFont(countFont);
    p.setPen(m_hovered ? AppColors::selectionTeal : QColor(Qt::white));
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, count);
}
