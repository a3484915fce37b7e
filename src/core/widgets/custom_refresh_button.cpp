/*
 * Makes a square teal button whose refresh arrow turns while an asynchronous action runs. A
 * private face, a KeyboardFocusButton, is the real clickable button inside HoverableButton's zoom
 * wrapper. It paints the gradient, a hover, press or focus tint, and the arrow rotated by the
 * owner's iconAngle(). A click starts run() detached: run copies the action, starts the rotation,
 * awaits the action, stops the rotation if the button still exists, and then rethrows any
 * exception. The rotation is created on first show, so spinning before that does nothing.
 */
#include "core/widgets/custom_refresh_button.h"

#include "core/utils/app_colors.h"

#include "core/utils/detached.h"
#include "core/widgets/keyboard_focus_button.h"
#include "i18n/translations.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>
#include <cmath>
#include <exception>

namespace {
constexpr int kIconSize = 24;
constexpr int kPadding = 10;
// 24 + 2 × 10 = 44, which is both the face's size hint and the button's fixed side.
constexpr int kSide = kIconSize + 2 * kPadding;

// The refresh arrow, white, in a 24 × 24 box centred on the origin: an open ring with an arrowhead.
void paintRefreshIcon(QPainter &p) {
    const qreal r = 8.2;
    QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The ring is open at the upper right, where the arrow points back into it.
    const qreal startDeg = 40, spanDeg = 290;
    // QPainter arc angles are in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at 40° and spanning 290° ends at 330°, which leaves a 70° gap on the right.
    p.drawArc(QRectF(-r, -r, 2 * r, 2 * r), int(startDeg * 16), int(spanDeg * 16));
    // Arrowhead at the start of the ring, pointing along it (clockwise, down and to the right there).
    const qreal a = qDegreesToRadians(startDeg);
    // The tip sits on the ring at 40°. Its y is negated because screen y grows downward.
    const QPointF tip(r * std::cos(a), -r * std::sin(a));
    // At angle a, (sin a, cos a) points clockwise on screen; at a = 0 (three o'clock) it is (0,
    // 1), straight down.
    const QPointF tangent(std::sin(a), std::cos(a)); // direction of travel clockwise on screen
    // The normal is the tangent turned a quarter turn, and the head's width is measured along it.
    const QPointF normal(tangent.y(), -tangent.x());
    const qreal len = 6.4, half = 4.2;
    QPainterPath head;
    // The tip reaches 35 % of the head's length past the arc's start and the base lies 65 % behind
    // it, so the triangle straddles the start of the arc and covers its round cap.
    head.moveTo(tip + tangent * (len * 0.35));
    head.lineTo(tip - tangent * (len * 0.65) + normal * half);
    head.lineTo(tip - tangent * (len * 0.65) - normal * half);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(head);
}

class _RefreshFace : public KeyboardFocusButton {
public:
    explicit _RefreshFace(CustomRefreshButton *owner)
        : KeyboardFocusButton(owner)
        , m_owner(owner) {
        setObjectName(QStringLiteral("refreshButtonFace"));
        setFocusPolicy(Qt::TabFocus);
        // An ignored size policy lets the wrapper give the face any geometry, whatever the face's
        // own hints say.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // With auto-default off, taking focus inside a dialog does not make this the dialog's
        // default button.
        setAutoDefault(false);
        setAttribute(Qt::WA_Hover);
        // Icon-only: the screen reader and the tooltip say what it does.
        setAccessibleName(t().stock.refresh);
        setToolTip(t().stock.refresh);
    }

    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, AppColors::selectionTeal);
        gradient.setColorAt(1, QColor(0x00, 0x8B, 0x94));
        p.setBrush(gradient);
        p.setPen(QPen(QColor(255, 255, 255, 26), 1));
        p.drawRoundedRect(box, 10, 10);
        if (isDown() || hasKeyboardFocus() || underMouse()) {
            p.setPen(Qt::NoPen);
            // Press and keyboard focus get the stronger white tint (alpha 31); hover alone gets
            // the weaker one (alpha 20); an idle face gets none.
            p.setBrush(QColor(255, 255, 255, isDown() || hasKeyboardFocus() ? 31 : 20));
            p.drawRoundedRect(box, 10, 10);
        }
        // Translating to the centre before rotating makes the icon turn about its own middle,
        // because paintRefreshIcon draws around the origin.
        p.translate(QRectF(rect()).center());
        p.rotate(m_owner->iconAngle());
        paintRefreshIcon(p);
    }

private:
    CustomRefreshButton *m_owner;
};
} // namespace

CustomRefreshButton::CustomRefreshButton(Action onPressed, QWidget *parent)
    : HoverableButton(nullptr, {}, kDefaultDurationMs, kDefaultScale, parent)
    , m_onPressed(std::move(onPressed)) {
    setObjectName(QStringLiteral("customRefreshButton"));
    auto *face = new _RefreshFace(this);
    m_face = face;
    setChild(face);
    // The focus proxy passes focus given to the wrapper on to the face, the widget that actually
    // takes keys and clicks.
    setFocusProxy(face);
    setFixedSize(kSide, kSide);
    zoomEffect()->setShadow(HoverZoomEffect::Shadow{QColor(0x00, 0xAD, 0xB5, 51), QPointF(0, 2), 8, 10});
    // Every click starts its own run; runs are neither queued nor blocked.
    connect(face, &QAbstractButton::clicked, this,
            [this] { startDetached(run(), QStringLiteral("Refresh")); });
}

CustomRefreshButton::~CustomRefreshButton() = default;

void CustomRefreshButton::showEvent(QShowEvent *event) {
    // The animation is made once, on the first show; later shows find it already set. A loop count
    // of -1 repeats it forever, one full turn per 1000 ms.
    if (!m_rotation) {
        m_rotation = new QVariantAnimation(this);
        m_rotation->setStartValue(0.0);
        m_rotation->setEndValue(360.0);
        m_rotation->setDuration(1000);
        m_rotation->setLoopCount(-1);
        connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_angle = value.toReal();
            // Only the face repaints, and it reads the new angle through iconAngle().
            m_face->update();
        });
    }
    HoverableButton::showEvent(event);
}

bool CustomRefreshButton::isSpinning() const {
    return m_rotation && m_rotation->state() == QAbstractAnimation::Running;
}

void CustomRefreshButton::startSpinning() {
    // Does nothing before the first show or while already turning, so an overlapping run does not
    // restart the turn from 0.
    if (m_rotation && m_rotation->state() != QAbstractAnimation::Running)
        m_rotation->start();
}

void CustomRefreshButton::stopSpinning() {
    if (m_rotation)
        m_rotation->stop();
    // The angle is reset and repainted even when there is no animation, so the icon always ends
    // upright.
    m_angle = 0;
    m_face->update();
}

QCoro::Task<> CustomRefreshButton::run() {
    // The QPointer turns null if the button is deleted during the await; it is checked before the
    // button is touched again.
    QPointer<CustomRefreshButton> self(this);
    // Keep our own copy: the action object must outlive the run even if the button goes meanwhile.
    const Action action = m_onPressed;
    // An empty action returns at once, without spinning.
    if (!action)
        co_return;
    startSpinning();
    // The exception is held instead of escaping, so the spinner stops first; it is then rethrown
    // to whoever runs the detached task.
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->stopSpinning();
    if (failure)
        std::rethrow_exception(failure);
}
