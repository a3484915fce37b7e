#include "features/stats/presentation/widgets/busy_spinner.h"

#include "core/utils/app_colors.h"

#include <QPainter>
#include <QVariantAnimation>

BusySpinner::BusySpinner(int side, QWidget *parent)
    : QWidget(parent)
    , m_turn(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("busySpinner"));
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("…"));
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(1000);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

void BusySpinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_turn->start();
}

void BusySpinner::hideEvent(QHideEvent *event) {
    m_turn->stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax(3.0, width() / 10.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    p.setPen(QPen(AppColors::whiteAt(0.1), pen));
    p.drawEllipse(ring);
    p.setPen(QPen(AppColors::selectionTeal, pen, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, int((90 - m_angle) * 16), -100 * 16);
}
