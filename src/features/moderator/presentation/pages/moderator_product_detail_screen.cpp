#include "features/moderator/presentation/pages/moderator_product_detail_screen.h"

#include "core/providers/providers.h"
#include "core/utils/app_colors.h"
#include "core/utils/detached.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/looks/busy_spinner.h"
#include "core/widgets/text/text_dialog.h"
#include "core/widgets/text/wrap_label.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/moderator_ui.h"
#include "features/moderator/presentation/widgets/photo_pager.h"
#include "features/moderator/presentation/widgets/review_app_bar.h"
#include "features/moderator/presentation/widgets/review_decision.h"
#include "i18n/translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The console's dark ground: the glass panels' colour, fully opaque.
QColor ground() {
    QColor c = AppColors::glassBackground;
    c.setAlpha(255);
    return c;
}

} // namespace

ModeratorProductDetailScreen::ModeratorProductDetailScreen(const Product &product, QWidget *parent)
    : QWidget(parent)
    , m_product(product)
    , m_bar(new ReviewAppBar(product.name, ground(), this))
    , m_body(new QStackedWidget(this))
    , m_decision(new ReviewDecision(
          this,
          [id = product.id](QString action) {
              return Providers::of<ModeratorProvider>().actionProduct(id, std::move(action));
          },
          t().moderator.productApproved, t().moderator.productRejected, QStringLiteral("Product decision"))) {
    setObjectName(QStringLiteral("moderatorProductDetailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#moderatorProductDetailScreen { background-color: ") +
                  cssColor(ground()) + QStringLiteral("; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_body, 1);
    connect(m_bar, &ReviewAppBar::backRequested, this, [this] { ModeratorUi::closeReviewPage(this); });
    connect(m_decision, &ReviewDecision::accepted, this, [this] { ModeratorUi::closeReviewPage(this); });
    startDetached(_fetchFullDetails(), QStringLiteral("Product review"));
}

QString ModeratorProductDetailScreen::title() const {
    return m_bar->title();
}

QColor ModeratorProductDetailScreen::_getStatusColor(const QString &status) {
    const QString word = status.toLower();
    if (word == QLatin1String("approved"))
        return AppColors::successGreen;
    if (word == QLatin1String("rejected"))
        return AppColors::errorRed;
    if (word == QLatin1String("pending"))
        return AppColors::warningOrange;
    return Qt::white;
}

QCoro::Task<> ModeratorProductDetailScreen::_fetchFullDetails() {
    QPointer<ModeratorProductDetailScreen> self(this);
    m_loading = true;
    rebuild();
    std::optional<Product> full = co_await Providers::of<ModeratorProvider>().getProductDetail(m_product.id);
    if (!self)
        co_return;
    if (full)
        m_product = *full;
    m_loading = false;
    rebuild();
}

void ModeratorProductDetailScreen::rebuild() {
    m_bar->setTitle(m_product.name);
    while (m_body->count() > 0) {
        QWidget *old = m_body->widget(0);
        m_body->removeWidget(old);
        old->deleteLater();
    }
    m_pager = nullptr;
    m_decision->setButtons(nullptr, nullptr);
    if (m_loading) {
        m_body->addWidget(
            BusySpinner::centred(QStringLiteral("productReviewSpinner"), m_body));
        return;
    }
    const auto &texts = t().moderator;
    QScrollArea *scroll = transparentScroll(QStringLiteral("productReviewScroll"), m_body);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("productReviewContent"));
    content->setStyleSheet(QStringLiteral("#productReviewContent { background: transparent; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildPhotos(content));

    auto *details = new QWidget(content);
    auto *inner = new QVBoxLayout(details);
    inner->setContentsMargins(20, 20, 20, 20);
    inner->setSpacing(0);
    auto *heading = new QHBoxLayout;
    auto *name = ModeratorUi::valueLabel(m_product.name, QString(), details);
    name->setProperty("textStyle", QStringLiteral("pageTitle"));
    name->setObjectName(QStringLiteral("productReviewName"));
    auto *price = ModeratorUi::valueLabel(m_product.price + QStringLiteral(" UZS"),
                                          QStringLiteral("font-size: 20pt; font-weight: bold; color: ") +
                                              cssColor(AppColors::selectionTeal) + u';',
                                          details);
    price->setObjectName(QStringLiteral("productReviewPrice"));
    price->setPreferredChars(20); // a long price wraps and leaves the name its room
    heading->addWidget(name, 1, Qt::AlignTop);
    heading->addWidget(price, 0, Qt::AlignTop);
    inner->addLayout(heading);
    inner->addSpacing(12);

    inner->addWidget(_buildInfoRow(texts.category + u':', m_product.categoryName, Qt::white, details));
    inner->addWidget(_buildInfoRow(texts.quantity + u':',
                                   QString::number(m_product.quantity) + u' ' + texts.pieces, Qt::white,
                                   details));
    inner->addWidget(
        _buildInfoRow(texts.status + u':', m_product.statusText, _getStatusColor(m_product.status), details));
    inner->addWidget(_buildInfoRow(texts.sellerPhone + u':', m_product.sellerPhone, Qt::white, details));
    inner->addWidget(_buildInfoRow(texts.createdAt + u':', m_product.createdAt.value_or(QStringLiteral("-")),
                                   Qt::white, details));
    ModeratorUi::fitCaptions(details);

    inner->addSpacing(20);
    auto *descriptionTitle =
        ModeratorUi::label(texts.description + u':',
                           QStringLiteral("font-size: 16pt; font-weight: bold; color: ") +
                               cssColor(AppColors::whiteAt(0.6)) + u';',
                           details);
    inner->addWidget(descriptionTitle);
    inner->addSpacing(5);
    auto *description =
        ModeratorUi::valueLabel(m_product.description.isEmpty() ? texts.noDescription : m_product.description,
                                QStringLiteral("color: white; font-size: 16pt;"), details);
    description->setObjectName(QStringLiteral("productReviewDescription"));
    description->setSelectable(true);
    description->setAccessibleName(descriptionTitle->text() + u' ' + description->text());
    descriptionTitle->setBuddy(description);
    // The moderator reads the whole description before deciding.
    inner->addWidget(TextDialog::wholeText(description, texts.description));
    inner->addSpacing(30);
    inner->addWidget(_buildActionButtons(details));
    column->addWidget(details);
    column->addStretch(1);
    scroll->setWidget(content);
    m_body->addWidget(scroll);
}

QWidget *ModeratorProductDetailScreen::_buildPhotos(QWidget *parent) {
    if (m_product.images.isEmpty()) {
        auto *band = new QLabel(parent);
        band->setObjectName(QStringLiteral("productReviewNoPhoto"));
        band->setFixedHeight(300);
        band->setAlignment(Qt::AlignCenter);
        band->setPixmap(AppIcons::pixmap(QStringLiteral("hide_image"), 64, AppColors::whiteAt(0.38),
                                         devicePixelRatioF()));
        band->setStyleSheet(QStringLiteral("QLabel { background-color: ") +
                            cssColor(AppColors::whiteAt(0.05)) + QStringLiteral("; }"));
        return band;
    }
    QList<QUrl> urls;
    for (const ProductImage &image : m_product.images)
        urls.append(QUrl(image.url));
    m_pager = new PhotoPager(urls, parent);
    m_pager->setFixedHeight(400);
    m_pager->setCurrentIndex(m_photoIndex);
    connect(m_pager, &PhotoPager::currentIndexChanged, this, [this](int index) { m_photoIndex = index; });
    return m_pager;
}

QWidget *ModeratorProductDetailScreen::_buildInfoRow(const QString &label, const QString &value,
                                                     const QColor &color, QWidget *parent) {
    return ModeratorUi::reviewRow(
        label, value,
        QStringLiteral("font-size: 15pt; color: ") + cssColor(AppColors::quietGrey) + u';',
        QStringLiteral("font-size: 16pt; font-weight: 600; color: ") + cssColor(color) + u';',
        QStringLiteral("productReviewRow"), QStringLiteral("productReviewValue"), parent);
}

QWidget *ModeratorProductDetailScreen::_buildActionButtons(QWidget *parent) {
    const auto &texts = t().moderator;
    const QColor red = AppColors::errorRed;
    QColor faintRed = red;
    faintRed.setAlphaF(0.1);
    auto *reject =
        new QPushButton(AppIcons::icon(QStringLiteral("cancel"), 20, red), texts.rejectUpper, parent);
    reject->setObjectName(QStringLiteral("productReviewReject"));
    reject->setStyleSheet(QStringLiteral("QPushButton { background-color: ") + cssColor(faintRed) +
                          QStringLiteral("; color: ") + cssColor(red) +
                          QStringLiteral("; border: 1px solid ") + cssColor(red) +
                          QStringLiteral("; border-radius: 12px; padding: 14px; font-weight: bold; }"
                                         "QPushButton:disabled { color: ") +
                          cssColor(AppColors::whiteAt(0.38)) + QStringLiteral("; border-color: ") +
                          cssColor(AppColors::whiteAt(0.2)) + QStringLiteral("; }"));
    const QColor teal = AppColors::selectionTeal;
    auto *approve = new QPushButton(AppIcons::icon(QStringLiteral("check_circle"), 20, Qt::white),
                                    texts.approveUpper, parent);
    approve->setObjectName(QStringLiteral("productReviewApprove"));
    approve->setStyleSheet(QStringLiteral("QPushButton { background: qlineargradient(x1:0, y1:0, "
                                          "x2:1, y2:0, stop:0 ") +
                           cssColor(teal) + QStringLiteral(", stop:1 ") +
                           cssColor(teal.darker(140)) +
                           QStringLiteral("); color: white; border: none; border-radius: 12px; "
                                          "padding: 14px; font-weight: bold; }"
                                          "QPushButton:disabled { background: ") +
                           cssColor(AppColors::whiteAt(0.12)) + QStringLiteral("; color: ") +
                           cssColor(AppColors::whiteAt(0.38)) + QStringLiteral("; }"));
    for (QPushButton *button : {reject, approve}) {
        button->setIconSize(QSize(20, 20));
        button->setCursor(Qt::PointingHandCursor);
    }
    return m_decision->buildRow(approve, reject, false, 20, parent);
}

QPushButton *ModeratorProductDetailScreen::approveButton() const {
    return m_decision->approveButton();
}

QPushButton *ModeratorProductDetailScreen::rejectButton() const {
    return m_decision->rejectButton();
}
