#include "features/moderator/presentation/pages/pending_profiles_screen.h"

#include "core/router/navigator.h"
#include "core/utils/detached.h"
#include "core/widgets/lists/windowed_grid.h"
#include "features/moderator/presentation/pages/moderator_profile_detail_screen.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/pending_profile_card.h"
#include "i18n/translations.h"

PendingProfilesScreen::PendingProfilesScreen(QWidget *parent)
    : PendingListScreen({QStringLiteral("pendingProfilesScreen"), t().moderator.pendingProfiles,
                         t().moderator.noPendingProfiles, &ModeratorProvider::fetchPendingProfiles,
                         QStringLiteral("Pending profiles")},
                        parent) {
    rebuild();
}

QWidget *PendingProfilesScreen::list() {
    const QList<PendingProfile> &profiles = m_provider.pendingProfiles();
    if (profiles.isEmpty())
        return nullptr;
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
                const auto &texts = t().moderator;
                startDetached(decide(m_provider.actionProfile(profileId, action),
                                     action == QLatin1String("approve") ? texts.profileApproved
                                                                        : texts.profileRejected),
                              QStringLiteral("Profile decision"));
            },
            [this, id] { openReview(id); }, parent);
    });
    return m_list;
}

void PendingProfilesScreen::openReview(qint64 profileId) {
    if (Navigator *nav = Navigator::of(this))
        nav->pushPage(new ModeratorProfileDetailScreen(profileId));
}
