/*
 * Draws a region choice as a pill whose look is blended by one progress value, where 0 is at rest
 * and 1 is active. Entering or leaving animates that value over 200 ms toward 1 when the button is
 * selected or hovered, and toward 0 otherwise; each animation step stores the value and repaints.
 * The checked state is pinned to the selected flag set at construction, so a click still emits the
 * usual button signals but never changes the look.
 */
#include "features/stats/presentation/widgets/region_button.h"

#include "core/utils/app_clock.h"
#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/widgets/text/text_layout.h"

#include <QEnterEvent>
#include <QPainter>
#include <QVariantAnimation>

RegionButton::RegionButton(const QString &label, bool selected, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(label)
    , m_selected(selected)
    , m_progress(selected ? 1.0 : 0.0)
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("regionButton"));
    setText(TextLayout::mnemonicFree(label)); // a name with "&" is no shortcut
    setAccessibleName(label);
    setToolTip(TextLayout::tip(label));
    setCheckable(true);
    setChecked(selected);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The widget is the 175x40 pill plus a 5-pixel margin on every side, so 185x50.
    setFixedSize(sizeHint());
    m_animation->setDuration(AppClock::ms(200));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    // The choice is the page's to make: a click runs its action, the look follows the page.
    connect(this, &QAbstractButton::toggled, this, [this] { setChecked(m_selected); });
}

void RegionButton::enterEvent(QEnterEvent *event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void RegionButton::leaveEvent(QEvent *event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void RegionButton::setHovered(bool hovered) {
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    // Starting from the current progress, rather than from 0 or 1, lets a quick leave reverse a
    // half-finished rise without a jump.
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    // For a selected button the target stays 1 whether or not the mouse is over it, so hovering
    // changes nothing visible.
    m_animation->setEndValue(isActive() ? 1.0 : 0.0);
    m_animation->start();
}

void RegionButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_progress;
    // Drawing is done around the widget's centre, so the zoom of up to 5% grows outwards evenly
    // into the margin.
    const qreal zoom = 1.0 + 0.05 * t;
    const QRectF pill(-kWidth / 2.0, -kHeight / 2.0, kWidth, kHeight);
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(zoom, zoom);

    // The orange glow: a few widening rims, fainter outwards.
    if (t > 0) {
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 3; ++i) {
            QColor glow = AppColors::regionOrange;
            // The rims fade outwards: at t = 1 their alphas are 0.18, 0.09 and 0.06.
            glow.setAlphaF(0.18 * t / i);
            p.setPen(QPen(glow, 2));
            const QRectF rim = pill.adjusted(-i, -i, i, i);
            p.drawRoundedRect(rim, 20 + i, 20 + i);
        }
    }

    QColor fill =
        m_selected ? AppColors::regionOrange : mixColors(QColor(255, 255, 255, 0), AppColors::whiteAt(0.1), t);
    const QColor rimColour = mixColors(AppColors::whiteAt(0.12), AppColors::regionOrange, t);
    const qreal rimWidth = 1.0 + t;
    p.setPen(QPen(rimColour, rimWidth));
    p.setBrush(fill);
    // The stroke straddles its path, so the rectangle is inset by half the pen width to keep the
    // rim inside the pill; at t = 1 the width is 2 and the inset is 1.
    p.drawRoundedRect(pill.adjusted(rimWidth / 2, rimWidth / 2, -rimWidth / 2, -rimWidth / 2), 20, 20);
    if (hasFocus()) {
        p.setPen(QPen(AppColors::selectionTeal, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(pill.adjusted(-2, -2, 2, 2), 22, 22);
    }

    QFont f = font();
    f.setPointSize(13);
    f.setBold(isActive());
    p.setFont(f);
    p.setPen(isActive() ? QColor(Qt::white) : AppColors::whiteAt(0.7));
    // This leaves 12 pixels of padding on each side, so a long name is elided to 151 pixels.
    const QRectF textBox = pill.adjusted(12, 0, -12, 0);
    p.drawText(textBox, Qt::AlignCenter,
               TextLayout::elided(m_label, f, int(textBox.width())));
}
