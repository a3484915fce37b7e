#include "features/moderator/presentation/widgets/moderator_content.h"

#include "features/moderator/presentation/pages/pending_products_screen.h"
#include "features/moderator/presentation/pages/pending_profiles_screen.h"
#include "features/moderator/presentation/provider/moderator_navigation.h"
#include "features/moderator/presentation/widgets/moderator_ui.h"
#include "i18n/translations.h"

#include <QLabel>
#include <QVBoxLayout>

ModeratorContent::ModeratorContent(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("moderatorContent"));
    m_layout->setContentsMargins(20, 20, 20, 20);
    connect(&ModeratorNavigation::currentPage(), &ChangeNotifier::changed, this, &ModeratorContent::rebuild);
    rebuild();
}

QWidget *ModeratorContent::_getPage() {
    switch (ModeratorNavigation::currentPage().value()) {
    case ModeratorMenuPage::pendingProfiles:
        return new PendingProfilesScreen(this);
    case ModeratorMenuPage::pendingProducts:
        return new PendingProductsScreen(this);
    case ModeratorMenuPage::dashboard:
        break;
    }
    auto *title = ModeratorUi::label(t().moderator.dashboard, QString(), this);
    title->setProperty("textStyle", QStringLiteral("plainPageTitle"));
    title->setObjectName(QStringLiteral("moderatorDashboardTitle"));
    title->setAlignment(Qt::AlignCenter);
    return title;
}

void ModeratorContent::rebuild() {
    if (m_view) {
        m_layout->removeWidget(m_view);
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = _getPage();
    m_layout->addWidget(m_view);
}
