/*
 * Draws a teal arc whose start angle comes from a looping animation of 0 to 360 degrees per
 * second, repainting on each step. The animation starts when the widget is shown and stops when it
 * is hidden, so a hidden spinner costs nothing.
 */
#include "core/widgets/looks/busy_spinner.h"

#include "core/utils/app_colors.h"

#include <QGridLayout>
#include <QPainter>
#include <QVariantAnimation>

BusySpinner::BusySpinner(int diameter, Look look, QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
    , m_look(look) {
    setObjectName(QStringLiteral("busySpinner"));
    setFixedSize(diameter, diameter);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(360.0);
    m_animation->setDuration(1000);
    // A loop count of -1 repeats the one-second turn without end.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
    setAccessibleName(QStringLiteral("…"));
}

QWidget *BusySpinner::centred(const QString &objectName, QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setObjectName(objectName);
    auto *grid = new QGridLayout(holder);
    // The grid cell's centre alignment keeps the spinner at its fixed 40 pixels in the middle of a
    // holder of any size.
    grid->addWidget(new BusySpinner(40, Look::arc, holder), 0, 0, Qt::AlignCenter);
    return holder;
}

void BusySpinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void BusySpinner::hideEvent(QHideEvent *event) {
    m_animation->stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool ring = m_look == Look::ring;
    // Ring pen is a tenth of the width, at least 3: a 36-pixel spinner gets 3.6, a 20-pixel one 3;
    // the arc look always uses 4.
    const qreal pen = ring ? qMax(3.0, width() / 10.0) : 4.0;
    // Insetting by the pen width keeps the round-capped stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    if (ring) {
        p.setPen(QPen(AppColors::whiteAt(0.15), pen));
        p.drawEllipse(box);
    }
    p.setPen(QPen(AppColors::selectionTeal, pen, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree; a negative start moves the arc clockwise as the angle
    // grows, spanning 100 degrees on the ring and 270 alone.
    p.drawArc(box, int(-m_angle * 16), (ring ? 100 : 270) * 16);
}
