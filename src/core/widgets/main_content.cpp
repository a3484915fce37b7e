/*
 * Shows the page for the sidebar provider's current page value and rebuilds whenever the provider
 * signals a change. rebuild() makes the page through createPage(). It wraps the page either in a
 * plain frame with margins (the values isFixedFrame() lists) or in a transparent scroll area whose
 * body adds a stretch below the page. That frame goes into a zero-margin layout. m_frame, m_page
 * and m_shown record what is shown, so a change that leaves the value the same keeps the existing
 * page and its state.
 */
#include "core/widgets/main_content.h"

#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "features/auth/presentation/pages/settings_password/settings_password_screen.h"
#include "features/chat/presentation/pages/chat_screen.h"
#include "features/finance/presentation/pages/finance_screen.h"
#include "features/orders/presentation/pages/orders_screen.h"
#include "features/product/presentation/pages/product_add_screen.h"
#include "features/profile/presentation/pages/settings_profile_screen.h"
#include "features/stats/presentation/pages/category_shops_screen.h"
#include "features/stats/presentation/pages/shop_details_screen.h"
#include "features/stats/presentation/pages/stats_screen.h"
#include "features/stock/presentation/pages/stock_screen.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

MainContent::MainContent(QWidget *parent)
    : QWidget(parent)
    , m_sidebar(Providers::of<SidebarProvider>())
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("mainContent"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Connected before the first rebuild(), so every later change replaces the page; the call
    // below fills the widget with the page current at construction.
    connect(&m_sidebar, &ChangeNotifier::changed, this, &MainContent::rebuild);
    rebuild();
}

MainContent::~MainContent() = default;

// Five values get a fixed frame; any value not listed falls to the scrolling frame.
bool MainContent::isFixedFrame(MenuPage value) {
    switch (value) {
    case MenuPage::haridorlar:
    case MenuPage::zaxira:
    case MenuPage::mahsulotlarRoyxati:
    case MenuPage::yangiBuyurtmaBilanIshlash:
    case MenuPage::buyurtmalar:
        return true;
    default:
        return false;
    }
}

QWidget *MainContent::placeholderFor(MenuPage value) {
    // Made without a parent: it gets one when rebuild() puts it in a layout.
    auto *label = new QLabel(menuPageName(value) + QStringLiteral(" sahifasi"));
    label->setObjectName(QStringLiteral("pagePlaceholder"));
    // Plain text, so a name containing markup characters is shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 30pt; color: white; background: transparent;"));
    return label;
}

// One line per page: each page's own issue replaces its line when the page lands.
// clang-format off
QWidget *MainContent::createPage(MenuPage value) {
    switch (value) {
    // Two values share StockScreen, but each call makes a new instance, so their pages hold no
    // state in common.
    case MenuPage::statistika: return new StatsScreen;
    case MenuPage::tashkilotMalumoti: return new ShopDetailsScreen;
    case MenuPage::mahsulotlarRoyxati: return new StockScreen;
    case MenuPage::mahsulotQoshish: return new ProductAddScreen;
    case MenuPage::zaxira: return new StockScreen;
    case MenuPage::buyurtmalar: return new ChatScreen;
    case MenuPage::yangiBuyurtmaBilanIshlash: return new OrdersScreen;
    case MenuPage::haridorlar: return new CategoryShopsScreen;
    case MenuPage::hisobotlar: return new FinanceScreen;
    case MenuPage::profilMalumotlari: return new SettingsProfileScreen;
    case MenuPage::parolniAlmashtirish: return new SettingsPasswordScreen;
    case MenuPage::tolovKartalari: return placeholderFor(value);
    case MenuPage::yordamchi: return placeholderFor(value);
    }
    // Reached only for a value outside the cases above, which then gets a placeholder rather than
    // a null page.
    return placeholderFor(value);
}
// clang-format on

void MainContent::rebuild() {
    const MenuPage value = m_sidebar.currentPage();
    // Both checks are needed: m_page is a QPointer, so a page that has been destroyed is built
    // again even for the same value.
    if (m_shown == value && m_page)
        return;

    // The old page may be the sender of the change (a directory page moving on): it goes afterwards.
    if (m_frame) {
        m_layout->removeWidget(m_frame);
        // Hidden at once so the old frame is not painted next to the new one until the deferred
        // deletion runs.
        m_frame->hide();
        m_frame->deleteLater();
    }

    QWidget *page = createPage(value);
    // Tags the page with its value's name as a dynamic property.
    page->setProperty("menuPage", menuPageName(value));
    QWidget *frame = nullptr;
    if (isFixedFrame(value)) {
        frame = new QWidget(this);
        auto *box = new QVBoxLayout(frame);
        box->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
        box->addWidget(page);
    } else {
        auto *scroll = transparentScroll(QString(), this);
        auto *body = new QWidget;
        body->setObjectName(QStringLiteral("mainContentBody"));
        auto *box = new QVBoxLayout(body);
        box->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
        box->addWidget(page);
        // The stretch takes any spare height, so a page shorter than the view stays at the top at
        // its natural height.
        box->addStretch(1);
        scroll->setWidget(body);
        frame = scroll;
    }
    frame->setObjectName(QStringLiteral("mainContentFrame"));
    // Both frame kinds share one object name; this property tells them apart.
    frame->setProperty("fixedFrame", isFixedFrame(value));
    m_layout->addWidget(frame);
    // Recorded only once the frame is in the layout; the next rebuild() uses m_frame to take it
    // out again.
    m_frame = frame;
    m_page = page;
    m_shown = value;
}
