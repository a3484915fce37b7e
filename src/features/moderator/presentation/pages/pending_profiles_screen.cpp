#include "features/moderator/presentation/pages/pending_profiles_screen.h"

#include "core/providers/providers.h"
#include "core/router/navigator.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/lists/windowed_grid.h"
#include "features/moderator/presentation/pages/moderator_profile_detail_screen.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/pending_page_frame.h"
#include "features/moderator/presentation/widgets/pending_profile_card.h"
#include "i18n/translations.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

PendingProfilesScreen::PendingProfilesScreen(QWidget *parent)
    : QWidget(parent)
    , m_provider(Providers::of<ModeratorProvider>()) {
    setObjectName(QStringLiteral("pendingProfilesScreen"));
    const auto &texts = t().moderator;
    ModeratorProvider *provider = &m_provider;
    m_frame = new PendingPageFrame(
        texts.pendingProfiles, texts.noPendingProfiles,
        [provider]() -> QCoro::Task<> { co_await provider->fetchPendingProfiles(); }, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);
    connect(&m_provider, &ChangeNotifier::changed, this, &PendingProfilesScreen::rebuild);
    rebuild();
    // The list is loaded once the page has been shown.
    QTimer::singleShot(0, this, [provider] {
        startDetached(provider->fetchPendingProfiles(), QStringLiteral("Pending profiles"));
    });
}

void PendingProfilesScreen::rebuild() {
    if (m_provider.isLoading()) {
        m_frame->showSpinner();
        return;
    }
    const QList<PendingProfile> &profiles = m_provider.pendingProfiles();
    if (profiles.isEmpty()) {
        m_frame->showEmpty();
        return;
    }
    if (!m_list) {
        m_list = new WindowedGrid(WindowedGrid::Shape{1, 0, 15, 0, 15});
        m_list->setObjectName(QStringLiteral("pendingProfilesList"));
    }
    // Only the cards near the view are made, from this copy of the list.
    m_list->setSource(int(profiles.size()), [this, profiles](int index, QWidget *parent) -> QWidget * {
        const PendingProfile &profile = profiles.at(index);
        const qint64 id = profile.profileId;
        return new PendingProfileCard(
            profile,
            [this](qint64 profileId, const QString &action) {
                startDetached(_handleAction(profileId, action), QStringLiteral("Profile decision"));
            },
            [this, id] { openReview(id); }, parent);
    });
    m_frame->showList(m_list);
}

void PendingProfilesScreen::openReview(qint64 profileId) {
    if (Navigator *nav = Navigator::of(this))
        nav->pushPage(new ModeratorProfileDetailScreen(profileId));
}

QCoro::Task<> PendingProfilesScreen::_handleAction(qint64 profileId, QString action) {
    QPointer<PendingProfilesScreen> self(this);
    ModeratorProvider &provider = m_provider;
    const bool accepted = co_await provider.actionProfile(profileId, action);
    if (!self)
        co_return;
    const auto &texts = t().moderator;
    if (accepted)
        MessageHelper::showSuccess(this, action == QLatin1String("approve") ? texts.profileApproved
                                                                            : texts.profileRejected);
    else
        MessageHelper::showError(this, provider.message().value_or(t().core.error));
}
