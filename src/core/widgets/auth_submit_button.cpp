/*
 * Paints the sign-in form's submit button itself: a rounded face in the look's colour, shaded
 * while pressed or hovered and ringed while focused, or grey when disabled. setLoading runs an
 * endless one-second turn whose angle is stored and repainted, and while loading a white arc takes
 * the label's place.
 */
#include "core/widgets/auth_submit_button.h"

#include "core/utils/app_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
const QColor kDisabledFill(0xE0, 0xE0, 0xE0);
const QColor kDisabledText(0x61, 0x61, 0x61);
} // namespace

AuthSubmitButton::AuthSubmitButton(const QString &text, const Look &look, QWidget *parent)
    : QPushButton(text, parent)
    , m_look(look)
    , m_spin(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(look.height);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    // A loop count of -1 repeats the turn until setLoading(false) stops it.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

void AuthSubmitButton::setLoading(bool loading) {
    // Repeated calls with the same state change nothing, so a running spinner is not restarted.
    if (m_loading == loading)
        return;
    m_loading = loading;
    if (loading)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

QSize AuthSubmitButton::sizeHint() const {
    // The height is fixed by the look; the expanding size policy stretches the 200 preferred width
    // to fill the row.
    return {200, m_look.height};
}

QSize AuthSubmitButton::minimumSizeHint() const {
    return {80, m_look.height};
}

void AuthSubmitButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // While loading the face keeps its colour, so the white spinner stands out.
    QColor fill = (enabled || m_loading) ? m_look.color : kDisabledFill;
    // Pressed darkens the fill by 12 % and hover lightens it by 6 %, only while enabled.
    if (enabled && isDown())
        fill = fill.darker(112);
    else if (enabled && underMouse())
        fill = fill.lighter(106);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
    p.fillPath(face, fill);
    if (hasFocus() && enabled) {
        p.setPen(QPen(AppColors::darkGround, 2));
        // Inset by 1 px with a radius 1 smaller, so the 2 px ring stays inside the face's curve.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_look.radius - 1, m_look.radius - 1);
    }
    if (m_loading) {
        const qreal s = m_look.spinnerSize;
        const QRectF box(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt's arc angles are in sixteenths of a degree and count counter-clockwise, so the
        // negated angle turns the 270° arc clockwise; the box shrinks by half the pen so the
        // stroke stays within the spinner size.
        p.drawArc(box.adjusted(1.25, 1.25, -1.25, -1.25), int(-m_angle * 16), 270 * 16);
        return;
    }
    QFont font = this->font();
    font.setPointSizeF(m_look.fontSize);
    font.setWeight(QFont::Weight(m_look.fontWeight));
    p.setFont(font);
    p.setPen(enabled ? QColor(Qt::white) : kDisabledText);
    // 12 px kept free at each side; the label is centred on one line.
    p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
}
