/*
 * Picks the console the dashboard shows from the signed-in role and swaps it when the auth
 * provider notifies. The constructor connects the provider's changed signal to build() and then
 * calls build() once, so a console exists from the start. build() compares the role's choice with
 * m_moderator and replaces the console only when that choice changes. Both create methods parent
 * their widgets to this page.
 */
#include "features/home/presentation/pages/dashboard_screen.h"

#include "core/providers/providers.h"
#include "core/utils/detached.h"
#include "core/widgets/main_content.h"
#include "core/widgets/sidebar_menu.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "features/auth/presentation/sign_out_flow.h"
#include "features/moderator/presentation/pages/moderator_dashboard_screen.h"
#include "i18n/translations.h"

#include <QDebug>
#include <QHBoxLayout>

DashboardScreen::DashboardScreen(QWidget *parent)
    : QWidget(parent)
    , m_auth(Providers::of<AuthProvider>())
    , m_layout(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("dashboardScreen"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&m_auth, &ChangeNotifier::changed, this, &DashboardScreen::build);
    build();
}

DashboardScreen::~DashboardScreen() = default;

// The comparison goes through toLower, so "Moderator" counts too; a missing role means the seller
// console.
bool DashboardScreen::isModeratorRole(const std::optional<QString> &role) {
    return role && role->toLower() == QLatin1String("moderator");
}

QWidget *DashboardScreen::createModeratorConsole() {
    return new ModeratorDashboardScreen(this);
}

QWidget *DashboardScreen::createSellerConsole() {
    auto *console = new QWidget(this);
    console->setObjectName(QStringLiteral("sellerConsole"));
    auto *row = new QHBoxLayout(console);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *menu = new SidebarMenu(console);
    // The connection's context is the menu, so it ends with the menu; sign-out starts through
    // startDetached under the name "Sign-out".
    connect(menu, &SidebarMenu::signOutRequested, menu, [menu] {
        startDetached(SignOutFlow::run(menu, SignOutFlow::sellerTexts()), QStringLiteral("Sign-out"));
    });
    row->addWidget(menu);
    // Stretch 1 gives the content area all the width the menu leaves.
    row->addWidget(new MainContent(console), 1);
    return console;
}

void DashboardScreen::build() {
    const std::optional<QString> role = m_auth.role();
    // The role is logged on every rebuild, as "null" when absent.
    qDebug().noquote() << QStringLiteral("🔍 Current User Role: ") + role.value_or(QStringLiteral("null"));
    const bool moderator = isModeratorRole(role);
    if (moderator)
        qDebug().noquote() << QStringLiteral("✅ Opening Moderator Dashboard");
    // The same console keeps its state across a rebuild; only a change of console makes a new one.
    if (m_moderator == moderator && m_console)
        return;
    // The old console leaves the layout and is hidden at once but deleted later, since build()
    // runs from a signal and the widget may still take part in the current event; m_console, a
    // QPointer, then turns null by itself.
    if (m_console) {
        m_layout->removeWidget(m_console);
        m_console->hide();
        m_console->deleteLater();
    }
    // On the first build m_moderator is empty, so the comparison above fails and a console is
    // always made; it is set only once the new console is in place.
    m_console = moderator ? createModeratorConsole() : createSellerConsole();
    m_layout->addWidget(m_console);
    m_moderator = moderator;
}
