#include "core/widgets/success_feedback_overlay.h"

#include "core/utils/app_colors.h"

#include "core/utils/app_clock.h"

#include "core/widgets/hoverable_button.h"
#include "core/widgets/notices/overlay_dialog.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {
constexpr int kCircle = 50 + 2 * 15; // the check mark of 50 with a padding of 15
constexpr int kGlowBlur = 20;
constexpr int kGlowSpread = 5;

// The teal disc with the white check mark; it grows from nothing with an elastic ease-out.
class _CheckCircle : public QWidget {
public:
    explicit _CheckCircle(QWidget *parent)
        : QWidget(parent)
        , m_grow(new QVariantAnimation(this)) {
        setObjectName(QStringLiteral("successCheck"));
        setFixedSize(kCircle, kCircle);
        QEasingCurve curve(QEasingCurve::OutElastic);
        curve.setAmplitude(1.0);
        curve.setPeriod(0.4);
        m_grow->setEasingCurve(curve);
        m_grow->setStartValue(0.0);
        m_grow->setEndValue(1.0);
        m_grow->setDuration(AppClock::ms(SuccessFeedbackOverlay::kGrowFor));
        connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_scale = v.toReal();
            update();
        });
    }

    void start() { m_grow->start(); }
    qreal growth() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *) override {
        if (m_scale <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(m_scale, m_scale);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::selectionTeal);
        p.drawEllipse(QPointF(0, 0), kCircle / 2.0, kCircle / 2.0);
        // The check mark, 50 wide, drawn on a 24-unit grid.
        p.scale(50 / 24.0, 50 / 24.0);
        p.translate(-12, -12);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(5.2, 12.6), QPointF(9.6, 17.0), QPointF(18.8, 7.6)}));
    }

private:
    QVariantAnimation *m_grow;
    qreal m_scale = 0;
};

// The card: a dark translucent rounded panel with a teal border and a soft teal glow around it. The glow is
// painted by the dialog behind the card (see _SuccessDialog), since it spills outside the card.
class _SuccessCard : public QWidget {
public:
    explicit _SuccessCard(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("successCard"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x00, 0xAD, 0xB5, 77), 1));
        p.setBrush(QColor(0x2D, 0x3E, 0x44, 230));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    }
};

class _SuccessDialog : public OverlayDialog {
public:
    explicit _SuccessDialog(QWidget *host)
        : OverlayDialog(host, QColor(0, 0, 0, 138)) {}

protected:
    void paintEvent(QPaintEvent *event) override {
        OverlayDialog::paintEvent(event);
        if (!card())
            return;
        // The glow: teal at 20 %, spread 5, blur 20, behind the card.
        const QRectF box =
            QRectF(card()->geometry()).adjusted(-kGlowSpread, -kGlowSpread, kGlowSpread, kGlowSpread);
        if (m_glow.isNull() || m_glowSize != box.size()) {
            m_glow =
                HoverZoomEffect::renderShadow(box.size(), 20 + kGlowSpread, kGlowBlur,
                                              QColor(0x00, 0xAD, 0xB5, 51), devicePixelRatioF(), &m_glowPad);
            m_glowSize = box.size();
        }
        QPainter p(this);
        p.drawImage(box.topLeft() - QPointF(m_glowPad, m_glowPad), m_glow);
    }

private:
    QImage m_glow;
    QSizeF m_glowSize;
    int m_glowPad = 0;
};
} // namespace

void SuccessFeedbackOverlay::show(QWidget *context, const QString &message) {
    QWidget *host = OverlayDialog::hostFor(context);
    if (!host)
        return;
    auto *dialog = new _SuccessDialog(host);
    dialog->setObjectName(QStringLiteral("successFeedbackOverlay"));
    dialog->setAccessibleName(message);

    auto *card = new _SuccessCard(dialog);
    card->setMinimumWidth(280);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(0);
    auto *check = new _CheckCircle(card);
    column->addWidget(check, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *text = new QLabel(message, card);
    text->setObjectName(QStringLiteral("successMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(
        QStringLiteral("color: white; font-size: 18pt; font-weight: bold; background: transparent;"));
    column->addWidget(text);
    card->setMaximumWidth(std::max(280, host->width() - 80));
    dialog->setCard(card);

    // The dialog's own clock: it closes this dialog and nothing else. Gone with the dialog when the user
    // closed it earlier.
    auto *timer = new QTimer(dialog);
    timer->setObjectName(QStringLiteral("successFeedbackTimer"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, dialog, &QDialog::accept);

    dialog->open();
    check->start();
    timer->start(AppClock::ms(kShownFor));
}
