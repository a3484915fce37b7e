#include "features/moderator/presentation/widgets/progress_spinner.h"

#include <QGridLayout>
#include <QPainter>
#include <QVariantAnimation>

ProgressSpinner::ProgressSpinner(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_turn(new QVariantAnimation(this)) {
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("…"));
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(1000);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

bool ProgressSpinner::isSpinning() const {
    return m_turn->state() == QAbstractAnimation::Running;
}

void ProgressSpinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_turn->start();
}

void ProgressSpinner::hideEvent(QHideEvent *event) {
    m_turn->stop();
    QWidget::hideEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPen pen(m_color, 4.0);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double angle = m_turn->currentValue().toDouble();
    p.drawArc(box, int(-angle * 16), 270 * 16);
}

QWidget *centredSpinner(const QColor &color, const QString &objectName, QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setObjectName(objectName);
    auto *grid = new QGridLayout(holder);
    grid->addWidget(new ProgressSpinner(color, holder), 0, 0, Qt::AlignCenter);
    return holder;
}
