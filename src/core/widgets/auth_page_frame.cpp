/*
 * Lays out the sign-in pages: the header on top, then a scroll area whose transparent content
 * centres a fixed-width card between two equal stretches. The card paints a soft shadow in a
 * margin around its white rounded face and keeps the progress bar at its lower-left corner. The
 * frame paints the background picture behind everything, read at the page's size in device pixels
 * and shared with other pages of that size while any holds it.
 */
#include "core/widgets/auth_page_frame.h"

#include "core/utils/app_clock.h"

#include "core/widgets/custom_linear_progress_indicator.h"
#include "core/widgets/assets/image_assets.h"
#include "core/widgets/login_app_bar.h"
#include "core/widgets/looks/soft_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kShadowMargin = 16; // room around the card for its shadow
constexpr int kShadowOffset = 4;
constexpr int kShadowBlur = 10;
constexpr int kPaddingX = 32;
constexpr int kPaddingTop = 32;
// The progress bar lies over the card's lower edge: keep the content clear of it.
constexpr int kPaddingBottom =
    CustomLinearProgressIndicator::kTrackHeight + CustomLinearProgressIndicator::kSpaceBelow + 16;

// The white card; the progress bar is laid over its lower edge, at its bottom-left corner.
class _AuthCard : public QWidget {
public:
    // Hands its content layout and progress bar back through the reference parameters, so the
    // frame's members are set while the card is built.
    _AuthCard(CustomLinearProgressIndicator *&progress, QVBoxLayout *&content, QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("authCard"));
        // The shadow margin on both sides widens the widget: 450 + 2 × 16 = 482.
        setFixedWidth(AuthPageFrame::kCardWidth + 2 * kShadowMargin);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        content = new QVBoxLayout(this);
        // Each margin is the shadow room plus the card's padding, so content stays on the white
        // face: 48 at the sides, 48 on top.
        content->setContentsMargins(kShadowMargin + kPaddingX, kShadowMargin + kPaddingTop,
                                    kShadowMargin + kPaddingX, kShadowMargin + kPaddingBottom);
        content->setSpacing(16);
        // A child of the card but not in its layout, so resizeEvent places it.
        m_progress = progress = new CustomLinearProgressIndicator(0, this);
    }
    // The card is as high as its content needs at its fixed width (wrapped texts included), never less.
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override {
        QLayout *content = layout();
        const int w = AuthPageFrame::kCardWidth + 2 * kShadowMargin;
        // A layout that wraps texts is asked for its height at the fixed width, so the card's
        // height fits the wrapped lines.
        const int h = content->hasHeightForWidth() ? content->totalHeightForWidth(w)
                                                   : content->totalSizeHint().height();
        return {w, h};
    }
    // The minimum equals the hint so the scroll area cannot squeeze the card; it scrolls instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

    QRectF cardRect() const {
        return QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        // The cached shadow is for the old size; paintEvent rebuilds it.
        m_shadow = QImage();
        const QRectF card = cardRect();
        // At the face's lower-left corner, inside the shadow margin; raise keeps it above the
        // content's widgets.
        m_progress->move(int(card.left()), int(card.bottom() - m_progress->height()));
        m_progress->raise();
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = cardRect();
        // Also rebuilt when the device pixel ratio changes, as when the window moves to a screen
        // of another ratio.
        if (m_shadow.isNull() || m_shadowRatio != devicePixelRatioF()) {
            m_shadowRatio = devicePixelRatioF();
            QPainterPath shape;
            // The shadow's shape is the face moved 4 px down, so the shadow shows mostly below the
            // card.
            shape.addRoundedRect(card.translated(0, kShadowOffset), AuthPageFrame::kCardRadius,
                                 AuthPageFrame::kCardRadius);
            m_shadow =
                SoftShadow::renderSmall(size(), shape, QColor(0, 0, 0, 90), kShadowBlur, devicePixelRatioF());
        }
        // Shadow first, then the face painted over it.
        SoftShadow::draw(p, QPointF(0, 0), m_shadow);
        QPainterPath path;
        path.addRoundedRect(card, AuthPageFrame::kCardRadius, AuthPageFrame::kCardRadius);
        p.fillPath(path, Qt::white);
    }

private:
    CustomLinearProgressIndicator *m_progress;
    QImage m_shadow;
    qreal m_shadowRatio = 0; // the device pixel ratio m_shadow was made for
};
} // namespace

AuthPageFrame::AuthPageFrame(LoginAppBar *header, QWidget *parent)
    : QWidget(parent)
    , m_header(header)
    , m_scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("authPageFrame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The frame takes over the header as its child.
    header->setParent(this);
    column->addWidget(header);

    // The form in the middle of the space under the header.
    m_scroll->setObjectName(QStringLiteral("authPageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Transparent scroll area, viewport and content, so the frame's background shows through.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("authPageArea"));
    area->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("#authPageArea { background: transparent; }"));
    auto *areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(16, 16, 16, 16);
    // Equal stretches above and below centre the card; when the page is lower than the card they
    // shrink to nothing and the area scrolls.
    areaColumn->addStretch(1);
    m_card = new _AuthCard(m_progress, m_cardLayout, area);
    areaColumn->addWidget(m_card, 0, Qt::AlignHCenter);
    areaColumn->addStretch(1);
    m_scroll->setWidget(area);
    column->addWidget(m_scroll, 1);
}

void AuthPageFrame::setProgress(double progress) {
    m_progress->setProgress(progress);
}

double AuthPageFrame::progress() const {
    return m_progress->progress();
}

void AuthPageFrame::clearFieldFocus() {
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

QCoro::Task<> AuthPageFrame::pause(std::chrono::milliseconds duration) {
    co_await AppClock::pause(duration);
}

void AuthPageFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Compared in device pixels, so a change of screen ratio also reads the picture anew.
    const QSize target = size() * devicePixelRatioF();
    if (!m_background || m_backgroundTarget != target) {
        // The pages of one window size share one picture, kept while a page shows it.
        static std::weak_ptr<const QImage> shared;
        static QSize sharedTarget;
        // Another page's picture for the same target is reused; the weak pointer lets it go once
        // no page holds it.
        m_background = shared.lock();
        if (!m_background || sharedTarget != target) {
            m_background = std::make_shared<const QImage>(
                ImageAssets::coverSource(QString::fromLatin1(ImageAssets::background), target));
            shared = m_background;
            sharedTarget = target;
        }
        m_backgroundTarget = target;
    }
    // An unreadable background falls back on a plain dark fill.
    if (m_background->isNull()) {
        p.fillRect(rect(), QColor(0x0F, 0x2A, 0x33));
        return;
    }
    ImageAssets::drawCovering(p, QRectF(rect()), *m_background);
}
