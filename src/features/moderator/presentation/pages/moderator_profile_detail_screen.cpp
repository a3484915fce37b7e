#include "features/moderator/presentation/pages/moderator_profile_detail_screen.h"

#include "core/providers/providers.h"
#include "core/utils/app_colors.h"
#include "core/utils/detached.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/looks/busy_spinner.h"
#include "core/widgets/media/network_image_view.h"
#include "core/widgets/text/wrap_label.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/moderator_ui.h"
#include "features/moderator/presentation/widgets/ratio_grid.h"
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

QString dimmed(double opacity = 0.6) {
    return QStringLiteral("color: ") + cssColor(AppColors::whiteAt(opacity)) + u';';
}

} // namespace

ModeratorProfileDetailScreen::ModeratorProfileDetailScreen(qint64 profileId, QWidget *parent)
    : QWidget(parent)
    , m_profileId(profileId)
    , m_bar(new ReviewAppBar(t().moderator.profileDetails, AppColors::reviewGround, this))
    , m_body(new QStackedWidget(this))
    , m_decision(new ReviewDecision(
          this,
          [id = profileId](QString action) {
              return Providers::of<ModeratorProvider>().actionProfile(id, std::move(action));
          },
          t().moderator.approved, t().moderator.rejected, QStringLiteral("Profile decision"))) {
    setObjectName(QStringLiteral("moderatorProfileDetailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#moderatorProfileDetailScreen { background-color: ") +
                  cssColor(AppColors::reviewGround) + QStringLiteral("; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_body, 1);
    // A placeholder id cannot be decided.
    m_decision->setAllowed(m_profileId > 0);
    connect(m_bar, &ReviewAppBar::backRequested, this, [this] { ModeratorUi::closeReviewPage(this); });
    connect(m_decision, &ReviewDecision::accepted, this, [this] { ModeratorUi::closeReviewPage(this); });
    rebuild();
    startDetached(_loadProfile(), QStringLiteral("Profile review"));
}

QCoro::Task<> ModeratorProfileDetailScreen::_loadProfile() {
    QPointer<ModeratorProfileDetailScreen> self(this);
    auto detail = co_await Providers::of<ModeratorProvider>().getProfileDetail(m_profileId);
    if (!self)
        co_return;
    m_profile = std::move(detail);
    m_loading = false;
    rebuild();
}

void ModeratorProfileDetailScreen::rebuild() {
    while (m_body->count() > 0) {
        QWidget *old = m_body->widget(0);
        m_body->removeWidget(old);
        old->deleteLater();
    }
    m_decision->setButtons(nullptr, nullptr);
    if (m_loading) {
        m_body->addWidget(
            BusySpinner::centred(QStringLiteral("profileReviewSpinner"), m_body));
        return;
    }
    if (!m_profile) {
        auto *none = ModeratorUi::label(t().moderator.noData,
                                        QStringLiteral("color: white; font-size: 16pt;"), m_body);
        none->setObjectName(QStringLiteral("profileReviewNoData"));
        none->setAlignment(Qt::AlignCenter);
        m_body->addWidget(none);
        return;
    }
    QScrollArea *scroll = transparentScroll(QStringLiteral("profileReviewScroll"), m_body);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("profileReviewContent"));
    content->setStyleSheet(QStringLiteral("#profileReviewContent { background: transparent; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    const auto &texts = t().moderator;
    column->addWidget(_buildHeader(content));
    column->addSpacing(20);
    column->addWidget(_buildSectionTitle(texts.basicInfo, content));
    column->addSpacing(10);
    column->addWidget(_buildInfoCard(content));
    column->addSpacing(20);
    column->addWidget(_buildSectionTitle(texts.images, content));
    column->addSpacing(10);
    column->addWidget(_buildImagesGrid(content));
    column->addSpacing(20);
    column->addWidget(_buildActionButtons(content));
    column->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    m_body->addWidget(scroll);
}

QWidget *ModeratorProfileDetailScreen::_buildHeader(QWidget *parent) {
    const ModeratorProfileDetail &profile = *m_profile;
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    QWidget *avatar = nullptr;
    if (!profile.images.isEmpty()) {
        auto *photo = new NetworkImageView(header);
        photo->setCornerRadius(40);
        photo->setFit(NetworkImageView::Fit::cover);
        photo->setPlaceholderColor(AppColors::whiteAt(0.1));
        photo->setUrl(QUrl(profile.images.first().url), QSize(80, 80));
        avatar = photo;
    } else {
        auto *icon = new QLabel(header);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("person"), 40, Qt::white, devicePixelRatioF()));
        icon->setStyleSheet(QStringLiteral("QLabel { border-radius: 40px; background-color: ") +
                            cssColor(AppColors::whiteAt(0.1)) + QStringLiteral("; }"));
        avatar = icon;
    }
    avatar->setObjectName(QStringLiteral("profileReviewAvatar"));
    avatar->setFixedSize(80, 80);
    row->addWidget(avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    auto *name =
        ModeratorUi::valueLabel(profile.organizationName.value_or(t().moderator.unnamed), QString(), header);
    name->setProperty("textStyle", QStringLiteral("pageTitle"));
    name->setObjectName(QStringLiteral("profileReviewName"));
    auto *place =
        ModeratorUi::valueLabel(ModeratorUi::orDash(profile.region) + QStringLiteral(", ") + ModeratorUi::orDash(profile.district),
                                dimmed() + QStringLiteral(" font-size: 16pt;"), header);
    place->setObjectName(QStringLiteral("profileReviewPlace"));
    names->addStretch(1);
    names->addWidget(name);
    names->addWidget(place);
    names->addStretch(1);
    row->addLayout(names, 1);
    return header;
}

QWidget *ModeratorProfileDetailScreen::_buildSectionTitle(const QString &text, QWidget *parent) {
    auto *title =
        ModeratorUi::label(text, QStringLiteral("color: white; font-size: 18pt; font-weight: bold;"), parent);
    title->setObjectName(QStringLiteral("profileReviewSection"));
    return title;
}

QWidget *ModeratorProfileDetailScreen::_buildInfoCard(QWidget *parent) {
    const ModeratorProfileDetail &profile = *m_profile;
    const auto &texts = t().moderator;
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("profileReviewInfo"));
    card->setStyleSheet(QStringLiteral("#profileReviewInfo { background-color: ") +
                        cssColor(AppColors::glassBackground) +
                        QStringLiteral("; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(0);
    column->addWidget(_buildRow(texts.manager, profile.director, card));
    column->addWidget(_buildRow(texts.phone, profile.phone, card));
    column->addWidget(_buildRow(texts.address, profile.address, card, true)); // free text, shown whole
    column->addWidget(_buildRow(texts.category, ModeratorProfileDetail::nameOf(profile.category), card));
    column->addWidget(
        _buildRow(texts.activityType, ModeratorProfileDetail::nameOf(profile.activityType), card));
    column->addWidget(_buildRow(texts.founded, profile.foundingYear, card));
    ModeratorUi::fitCaptions(card);
    return card;
}

QWidget *ModeratorProfileDetailScreen::_buildRow(const QString &label, const std::optional<QString> &value,
                                                 QWidget *parent, bool freeText) {
    return ModeratorUi::reviewRow(
        label, ModeratorUi::orDash(value), dimmed(), QStringLiteral("color: white; font-weight: bold;"),
        QStringLiteral("profileReviewRow"), QStringLiteral("profileReviewValue"), parent, freeText);
}

QWidget *ModeratorProfileDetailScreen::_buildImagesGrid(QWidget *parent) {
    const ModeratorProfileDetail &profile = *m_profile;
    if (profile.images.isEmpty()) {
        auto *none = ModeratorUi::label(t().moderator.noImages, dimmed(), parent);
        none->setObjectName(QStringLiteral("profileReviewNoImages"));
        return none;
    }
    auto *grid = new RatioGrid(3, 10, 1.0, parent);
    grid->setObjectName(QStringLiteral("profileReviewPhotos"));
    for (const ProfileImage &image : profile.images) {
        auto *photo = new NetworkImageView;
        photo->setObjectName(QStringLiteral("profileReviewPhoto"));
        photo->setFit(NetworkImageView::Fit::cover);
        photo->setCornerRadius(8);
        photo->setUrl(QUrl(image.url), QSize(320, 320)); // a third of a wide page
        grid->addCell(photo);
    }
    return grid;
}

QWidget *ModeratorProfileDetailScreen::_buildActionButtons(QWidget *parent) {
    const auto &texts = t().moderator;
    auto *approve = ModeratorUi::filledButton(QStringLiteral("profileReviewApprove"), QStringLiteral("check"),
                                              texts.approveUpper, AppColors::successGreen, 20, parent);
    auto *reject = ModeratorUi::filledButton(QStringLiteral("profileReviewReject"), QStringLiteral("close"),
                                             texts.rejectUpper, AppColors::errorRed, 20, parent);
    approve->setMinimumHeight(48);
    reject->setMinimumHeight(48);
    return m_decision->buildRow(approve, reject, true, 15, parent);
}

QPushButton *ModeratorProfileDetailScreen::approveButton() const {
    return m_decision->approveButton();
}

QPushButton *ModeratorProfileDetailScreen::rejectButton() const {
    return m_decision->rejectButton();
}
