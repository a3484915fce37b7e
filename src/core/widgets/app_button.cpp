#include "core/widgets/app_button.h"

#include "core/utils/app_colors.h"

#include "core/widgets/keyboard_focus_button.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>
#include <cmath>

namespace {
const QColor kTealDark(0x00, 0x8B, 0x94);

// A pixmap of the icon in one colour.
QPixmap tinted(const QIcon &icon, int size, const QColor &color, qreal dpr) {
    QPixmap pm = icon.pixmap(QSize(size, size), dpr);
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), color);
    return pm;
}

// The pressable face of an AppButton; it paints everything itself from its owner's fields.
class _AppButtonFace : public KeyboardFocusButton {
public:
    explicit _AppButtonFace(AppButton *owner)
        : KeyboardFocusButton(owner)
        , m_owner(owner) {
        setObjectName(QStringLiteral("appButtonFace"));
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        setAutoDefault(false);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override { return m_owner->size(); }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        const qreal radius = box.height() / 2;
        const bool enabled = m_owner->hasOnPressed();
        const bool outline = m_owner->variant() == AppButtonVariant::outline;

        if (outline) {
            QColor border = enabled ? AppColors::selectionTeal : QColor(255, 255, 255);
            border.setAlphaF(enabled ? 0.5f : 0.12f);
            p.setPen(QPen(border, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        } else if (enabled) {
            QLinearGradient gradient(box.topLeft(), box.bottomRight());
            gradient.setColorAt(0, AppColors::selectionTeal);
            gradient.setColorAt(1, kTealDark);
            p.setPen(Qt::NoPen);
            p.setBrush(gradient);
            p.drawRoundedRect(box, radius, radius);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x9E, 0x9E, 0x9E, 77));
            p.drawRoundedRect(box, radius, radius);
        }

        // Hover, press and keyboard focus show as a light veil, as the toolkit's buttons do.
        if (enabled && !m_owner->isLoading()) {
            int veil = 0;
            if (isDown())
                veil = 31;
            else if (hasKeyboardFocus())
                veil = 31;
            else if (underMouse())
                veil = 20;
            if (veil) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 255, 255, outline ? veil / 2 : veil));
                p.drawRoundedRect(box, radius, radius);
            }
        }

        if (m_owner->isLoading()) {
            paintSpinner(p, box.center());
            return;
        }

        QColor fg = outline ? AppColors::selectionTeal : QColor(Qt::white);
        if (!enabled)
            fg = QColor(255, 255, 255, 97);
        QFont f = font();
        f.setPointSizeF(14);
        f.setBold(true);
        p.setFont(f);
        const QFontMetricsF fm(f);
        const QPixmap icon =
            m_owner->icon().isNull() ? QPixmap() : tinted(m_owner->icon(), 18, fg, devicePixelRatioF());
        const qreal iconWidth = icon.isNull() ? 0 : 18 + 8;
        const qreal room = std::max<qreal>(0, box.width() - 48 - iconWidth);
        const QString label = fm.elidedText(m_owner->text(), Qt::ElideRight, room);
        const qreal contentWidth = iconWidth + fm.horizontalAdvance(label);
        qreal x = box.center().x() - contentWidth / 2;
        if (!icon.isNull()) {
            p.drawPixmap(QPointF(x, box.center().y() - 9), icon);
            x += iconWidth;
        }
        p.setPen(fg);
        p.drawText(QRectF(x, box.top(), contentWidth - iconWidth + 1, box.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, label);
    }

private:
    // A white ring segment of 20 × 20, stroke 2, turning and breathing.
    void paintSpinner(QPainter &p, const QPointF &centre) const {
        const qreal phase = m_owner->spinnerPhase(); // 0..1 over one cycle
        const qreal rotation = phase * 360.0 * 2;
        const qreal span = 40 + 230 * (0.5 - 0.5 * std::cos(phase * 2 * M_PI));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        const QRectF ring(centre.x() - 9, centre.y() - 9, 18, 18); // 20 × 20 outside the stroke
        p.drawArc(ring, int(-rotation * 16), int(-span * 16));
    }

    AppButton *m_owner;
};
} // namespace

AppButton::AppButton(const QString &text, std::function<void()> onPressed, AppButtonVariant variant,
                     bool isLoading, int width, int height, QWidget *parent)
    : HoverableButton(nullptr, {}, kDefaultDurationMs, kDefaultScale, parent)
    , m_text(text)
    , m_onPressed(std::move(onPressed))
    , m_variant(variant)
    , m_loading(isLoading)
    , m_width(width)
    , m_height(height)
    , m_spinner(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("appButton"));
    auto *face = new _AppButtonFace(this);
    m_face = face;
    face->setText(text);
    setChild(face);
    setFocusProxy(face);
    connect(face, &QAbstractButton::clicked, this, &AppButton::press);

    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(1.0);
    m_spinner->setDuration(1400);
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_spinnerPhase = value.toReal();
        m_face->update();
    });
    setButtonSize(width, height);
    refresh();
}

void AppButton::press() {
    if (m_loading || !m_onPressed)
        return;
    const std::function<void()> action = m_onPressed; // the action may replace or delete this button
    action();
}

void AppButton::setText(const QString &text) {
    m_text = text;
    m_face->setText(text);
    m_face->update();
}

void AppButton::setOnPressed(std::function<void()> onPressed) {
    m_onPressed = std::move(onPressed);
    refresh();
}

void AppButton::setIcon(const QIcon &icon) {
    m_icon = icon;
    m_face->update();
}

void AppButton::setVariant(AppButtonVariant variant) {
    m_variant = variant;
    refresh();
}

void AppButton::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    refresh();
}

void AppButton::setButtonSize(int width, int height) {
    m_width = width;
    m_height = height;
    if (width < 0) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedSize(width, height);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    refresh();
}

void AppButton::refresh() {
    const bool enabled = bool(m_onPressed);
    m_face->setEnabled(enabled);
    if (m_variant == AppButtonVariant::primary && enabled) {
        zoomEffect()->setShadow(
            HoverZoomEffect::Shadow{QColor(0x00, 0xAD, 0xB5, 77), QPointF(0, 4), 12, m_height / 2.0});
    } else {
        zoomEffect()->setShadow(std::nullopt);
    }
    if (m_loading) {
        if (m_spinner->state() != QAbstractAnimation::Running)
            m_spinner->start();
    } else {
        m_spinner->stop();
    }
    m_face->update();
}
