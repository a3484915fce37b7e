#include "features/moderator/presentation/pages/moderator_dashboard_screen.h"

#include "core/utils/detached.h"
#include "features/auth/presentation/sign_out_flow.h"
#include "features/moderator/presentation/widgets/moderator_content.h"
#include "features/moderator/presentation/widgets/moderator_sidebar.h"

#include <QHBoxLayout>

ModeratorDashboardScreen::ModeratorDashboardScreen(QWidget *parent)
    : QWidget(parent)
    , m_sidebar(new ModeratorSidebar(this))
    , m_content(new ModeratorContent(this)) {
    setObjectName(QStringLiteral("moderatorConsole"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(m_content, 1);
    connect(m_sidebar, &ModeratorSidebar::signOutRequested, m_sidebar, [sidebar = m_sidebar] {
        startDetached(SignOutFlow::run(sidebar, SignOutFlow::moderatorTexts()), QStringLiteral("Sign-out"));
    });
}
