/*
 * Builds one card of the pending products grid: a picture area (first photo or a placeholder
 * icon), then name, price and seller phone, then approve and reject tool buttons. The buttons call
 * onAction with the product id and "approve" or "reject", while a left click released elsewhere on
 * the card calls onOpen. Hover drives a 200 ms QVariantAnimation of m_glow between 0 and 1; each
 * step colours the drop shadow and repaints the rim, which mixes toward the accent by m_glow.
 * resizeEvent masks the card and its children to the same rounded shape the rim is painted in.
 */
#include "features/moderator/presentation/widgets/pending_product_card.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/media/network_image_view.h"
#include "core/widgets/text/elided_label.h"
#include "core/widgets/text/wrap_label.h"
#include "features/moderator/presentation/widgets/moderator_ui.h"
#include "i18n/translations.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Shared by the painted rim and the mask so their corners match.
constexpr int kRadius = 12;

QToolButton *decisionButton(const QString &objectName, const QString &icon, const QColor &color,
                            const QString &tip, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(icon, 28, color));
    button->setIconSize(QSize(28, 28));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    // A 28 px icon plus 4 px padding on each side gives a 36 px button, and the 18 px radius makes
    // its hover background a circle.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; border-radius: 18px; }"
                                         "QToolButton:hover, QToolButton:focus { background-color: ") +
                          cssColor(AppColors::whiteAt(0.1)) + QStringLiteral("; }"));
    return button;
}

// The image area: the first photo over a dark backdrop, or the image-missing
// icon.
class ProductPicture : public QWidget {
public:
    ProductPicture(const Product &product, QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("productCardPicture"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Clicks pass through the picture to the card, so clicking the photo opens the review
        // page.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // Only the first image is shown; a product without images gets the icon instead.
        if (!product.images.isEmpty()) {
            auto *photo = new NetworkImageView(this);
            photo->setObjectName(QStringLiteral("productCardPhoto"));
            photo->setFit(NetworkImageView::Fit::cover);
            photo->setCornerRadius(0);
            // A transparent placeholder lets the dark backdrop show until the photo appears.
            photo->setPlaceholderColor(Qt::transparent);
            // The picture area of a card in three columns of a wide page.
            photo->setUrl(QUrl(product.images.first().url), QSize(320, 240));
            column->addWidget(photo);
        } else {
            auto *icon = new QLabel(this);
            icon->setObjectName(QStringLiteral("productCardNoPhoto"));
            icon->setAlignment(Qt::AlignCenter);
            icon->setPixmap(AppIcons::pixmap(QStringLiteral("hide_image"), 50, AppColors::whiteAt(0.54),
                                             devicePixelRatioF()));
            column->addWidget(icon);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The backdrop is painted beneath the children, behind the photo or the icon.
        p.fillRect(rect(), AppColors::blackAt(0.26));
    }
};

} // namespace

PendingProductCard::PendingProductCard(const Product &product, Action onAction, std::function<void()> onOpen,
                                       QWidget *parent)
    : QFrame(parent)
    , m_productId(product.id)
    , m_onOpen(std::move(onOpen))
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("pendingProductCard"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(product.name);
    setAttribute(Qt::WA_Hover);
    const auto &texts = t().moderator;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1); // inside the rim
    column->setSpacing(0);
    // Stretch 1 gives the picture all the height the facts below do not take.
    column->addWidget(new ProductPicture(product, this), 1);

    auto *facts = new QWidget(this);
    facts->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *text = new QVBoxLayout(facts);
    text->setContentsMargins(12, 12, 12, 12);
    text->setSpacing(4);
    auto *name = new ElidedLabel(product.name, facts);
    name->setObjectName(QStringLiteral("productCardName"));
    name->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; font-weight: bold; "
                                       "background: transparent;"));
    text->addWidget(name);
    // The card's height is fixed by the grid: the values wrap on at most two lines each.
    auto *price = ModeratorUi::valueLabel(product.price + QStringLiteral(" UZS"),
                                          QStringLiteral("font-weight: bold; color: ") +
                                              cssColor(AppColors::selectionTeal) + u';',
                                          facts);
    price->setObjectName(QStringLiteral("productCardPrice"));
    price->setMaxLines(2);
    text->addWidget(price);
    auto *phone = ModeratorUi::valueLabel(
        texts.sellerPhone + QStringLiteral(": ") + product.sellerPhone,
        QStringLiteral("font-size: 12pt; color: ") + cssColor(AppColors::whiteAt(0.6)) + u';', facts);
    phone->setObjectName(QStringLiteral("productCardPhone"));
    phone->setMaxLines(2);
    text->addWidget(phone);
    text->addSpacing(10);
    auto *buttons = new QHBoxLayout;
    m_approve = decisionButton(QStringLiteral("productCardApprove"), QStringLiteral("check_circle"),
                               AppColors::successGreen, texts.approve, facts);
    m_reject = decisionButton(QStringLiteral("productCardReject"), QStringLiteral("cancel"),
                              AppColors::errorRed, texts.reject, facts);
    buttons->addStretch(1);
    buttons->addWidget(m_approve);
    buttons->addStretch(1);
    buttons->addWidget(m_reject);
    buttons->addStretch(1);
    text->addLayout(buttons);
    column->addWidget(facts);

    // The id is copied so the lambdas capture values only, not the card.
    const qint64 id = m_productId;
    connect(m_approve, &QToolButton::clicked, this,
            [onAction, id] { onAction(id, QStringLiteral("approve")); });
    connect(m_reject, &QToolButton::clicked, this,
            [onAction, id] { onAction(id, QStringLiteral("reject")); });

    // Zero offset spreads the shadow evenly on all sides; it starts transparent so nothing shows
    // before the first hover.
    auto *glow = new QGraphicsDropShadowEffect(this);
    glow->setOffset(0, 0);
    glow->setBlurRadius(10);
    glow->setColor(Qt::transparent);
    setGraphicsEffect(glow);
    m_animation->setDuration(200);
    // Each step sets the shadow's alpha to 0.2 × m_glow, e.g. 0.5 gives 0.1, and repaints so the
    // rim colour follows the same value.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this, glow](const QVariant &value) {
        m_glow = value.toDouble();
        QColor accent = AppColors::selectionTeal;
        accent.setAlphaF(0.2 * m_glow);
        glow->setColor(accent);
        update();
    });
}

void PendingProductCard::setHovered(bool hovered) {
    // A repeat of the same state is ignored, so the running animation is not restarted.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    // Starting from the current m_glow makes a reversal smooth: leaving at 0.6 animates 0.6 to 0
    // over the full 200 ms rather than jumping.
    m_animation->setStartValue(m_glow);
    m_animation->setEndValue(hovered ? 1.0 : 0.0);
    m_animation->start();
}

void PendingProductCard::enterEvent(QEnterEvent *event) {
    QFrame::enterEvent(event);
    setHovered(true);
}

void PendingProductCard::leaveEvent(QEvent *event) {
    QFrame::leaveEvent(event);
    setHovered(false);
}

void PendingProductCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1 px pen on pixel centres so the rim is not blurred
    // across two pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, AppColors::glassBackground);
    // The rim blends 10 % white toward teal by m_glow: at 0 it is plain 10 % white, at 1 fully
    // teal.
    p.setPen(QPen(mixColors(AppColors::whiteAt(0.1), AppColors::selectionTeal, m_glow), 1.0));
    p.drawPath(shape);
}

void PendingProductCard::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    // The picture's corners follow the card's: the card and its children are cut
    // to the rounded shape.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // The mask also clips children, so the square photo is cut to the card's rounded corners.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void PendingProductCard::mousePressEvent(QMouseEvent *event) {
    // Only a left press is accepted, which the card needs to receive the release; other buttons
    // propagate to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void PendingProductCard::mouseReleaseEvent(QMouseEvent *event) {
    // The review opens only if the release is still inside the card, so dragging out before
    // releasing cancels it; an empty onOpen is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen)
        m_onOpen();
}
