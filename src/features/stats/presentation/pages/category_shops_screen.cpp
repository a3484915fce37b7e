/*
 * Shows the companies for the activity and region chosen in the sidebar. A header holds a back
 * button, the activity as title, the region beneath it and a refresh button; below it sits one
 * content widget. Filters come from SidebarProvider and data from CompaniesProvider; each one's
 * changed signal redraws the header or rebuilds the content. rebuildCompanies swaps the content
 * between a shimmer grid while loading, an empty state and a scrolled windowed grid of company
 * cards, and keeps the current content when a key of what it would show is unchanged.
 */
#include "features/stats/presentation/pages/category_shops_screen.h"

#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/utils/app_colors.h"
#include "core/utils/detached.h"
#include "core/widgets/looks/shimmer_block.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "core/widgets/text/wrap_label.h"
#include "core/widgets/lists/windowed_grid.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "features/stats/presentation/widgets/company_card.h"
#include "features/stats/presentation/widgets/directory_assets.h"
#include "features/stats/presentation/widgets/directory_parts.h"
#include "i18n/translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kColumns = 2;
constexpr int kColumnGap = 20;
constexpr int kRowGap = 10;
constexpr qreal kCellAspect = 5.0;
constexpr int kBottom = 20;
// Placeholder cells shown while loading, laid out with the same shape as the company cards.
constexpr int kShimmerCards = 8;
// The cells of the companies and of their shimmer while they load.
constexpr WindowedGrid::Shape kCards{kColumns, kColumnGap, kRowGap, kCellAspect, kBottom};
} // namespace

CategoryShopsScreen::CategoryShopsScreen(QWidget *parent)
    : QWidget(parent)
    , m_sidebar(Providers::of<SidebarProvider>())
    , m_companies(Providers::of<CompaniesProvider>()) {
    setObjectName(QStringLiteral("categoryShopsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *back = new QPushButton(this);
    back->setObjectName(QStringLiteral("shopsBack"));
    back->setIcon(DirectoryAssets::iconSet(QStringLiteral("arrow_back"), 24, Qt::white));
    back->setIconSize(QSize(24, 24));
    back->setFixedSize(44, 44);
    back->setCursor(Qt::PointingHandCursor);
    back->setAccessibleName(t().shopDetails.back);
    back->setToolTip(t().shopDetails.back);
    back->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 22px;"
                       " padding: 0; }"
                       "QPushButton:hover, QPushButton:focus { background: ") +
        AppColors::whiteAt(0.1).name(QColor::HexArgb) + QStringLiteral("; }"));
    connect(back, &QPushButton::clicked, this, [this] { m_sidebar.setPage(MenuPage::statistika); });
    header->addWidget(back, 0, Qt::AlignTop);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new WrapLabel(QString(), this); // names from the service wrap, a long word breaks
    m_title->setObjectName(QStringLiteral("shopsTitle"));
    m_title->setProperty("textStyle", QStringLiteral("pageTitle"));
    m_region = new WrapLabel(QString(), this);
    m_region->setObjectName(QStringLiteral("shopsRegion"));
    m_region->setStyleSheet(QStringLiteral("font-size: 14pt; background: transparent; color: ") +
                            AppColors::whiteAt(0.54).name(QColor::HexArgb) + QStringLiteral(";"));
    titles->addWidget(m_title);
    titles->addWidget(m_region);
    header->addLayout(titles, 1);

    QPointer<CategoryShopsScreen> self(this);
    m_refresh = new CustomRefreshButton(
        [self]() -> QCoro::Task<> {
            // The guarded pointer makes a press after the screen is gone do nothing.
            if (self)
                co_await self->_loadData();
        },
        this);
    m_refresh->setObjectName(QStringLiteral("shopsRefresh"));
    header->addWidget(m_refresh, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("shopsArea"));
    m_area = new QVBoxLayout(area);
    m_area->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area, 1);

    connect(&m_sidebar, &ChangeNotifier::changed, this, &CategoryShopsScreen::updateHeader);
    connect(&m_companies, &ChangeNotifier::changed, this, &CategoryShopsScreen::rebuildCompanies);
    // Filled once now, so the screen shows the current filters and state before any notification
    // arrives.
    updateHeader();
    rebuildCompanies();
    // Deferred to the event loop, so the load starts after construction ends; with this as the
    // context object, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this,
                       [this] { startDetached(_loadData(), QStringLiteral("Loading the companies")); });
}

CategoryShopsScreen::~CategoryShopsScreen() = default;

QCoro::Task<> CategoryShopsScreen::_loadData() {
    // The ids are read when the load starts, so a refresh uses the sidebar's current choice.
    co_await m_companies.loadCompanies(m_sidebar.regionId(), m_sidebar.activityId());
}

void CategoryShopsScreen::updateHeader() {
    const std::optional<QString> activity = m_sidebar.activityName();
    // With no activity name, the title falls back to a fixed text.
    m_title->setText(activity ? *activity : QStringLiteral("Korxonalar"));
    const std::optional<QString> region = m_sidebar.regionName();
    // The region line is hidden when there is no region name or when the name equals the fixed
    // text.
    const bool showRegion = region && *region != QLatin1String("Barchasi");
    m_region->setText(showRegion ? *region : QString());
    m_region->setVisible(showRegion);
}

void CategoryShopsScreen::rebuildCompanies() {
    const bool loading = m_companies.isLoading();
    // Example: companies with profile ids 4 and 9 give
    // "ready|4=category/district/name|9=category/district/name"; a change only in another field,
    // such as phone or rating, leaves the key unchanged.
    QString key = loading ? QStringLiteral("loading") : QStringLiteral("ready");
    if (!loading) {
        for (const Company &c : m_companies.companies())
            key += QStringLiteral("|") + QString::number(c.profileId) + QStringLiteral("=") + c.category +
                   QStringLiteral("/") + c.district + QStringLiteral("/") + c.name;
    }
    // An equal key with content present means the same view would be rebuilt, so the current one
    // is kept, scroll position included.
    if (key == m_contentKey && m_content)
        return;
    m_contentKey = key;

    QWidget *next = nullptr;
    if (loading) {
        // The grid's own cells, kept: they do not scroll.
        auto *grid = new WindowedGrid(kCards);
        grid->setObjectName(QStringLiteral("shopsShimmer"));
        for (int i = 0; i < kShimmerCards; ++i)
            grid->addCell(new ShimmerBlock(-1, -1, 12));
        // The holder's trailing stretch keeps the shimmer grid at the top of the area.
        auto *holder = new QWidget;
        auto *box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(grid);
        box->addStretch(1);
        next = holder;
        next->setObjectName(QStringLiteral("shopsShimmer"));
    } else if (m_companies.companies().isEmpty()) {
        next = new QWidget;
        next->setObjectName(QStringLiteral("shopsEmpty"));
        auto *box = new QVBoxLayout(next);
        // Stretches of 1 above and 2 below place the empty state about a third of the way down.
        box->addStretch(1);
        DirectoryParts::addEmptyState(box, next, QStringLiteral("store"), t().statsScreen.companiesEmpty,
                                      QStringLiteral("shopsEmptyText"));
        box->addStretch(2);
    } else {
        QScrollArea *scroll = transparentScroll(QStringLiteral("shopsScroll"));
        auto *cards = new WindowedGrid(kCards);
        cards->setObjectName(QStringLiteral("shopsGrid"));
        cards->setStyleSheet(QStringLiteral("#shopsGrid { background: transparent; }"));
        // Only the cards near the view are made, from this copy of the list.
        cards->setSource(int(m_companies.companies().size()),
                         [list = m_companies.companies()](int index, QWidget *parent) -> QWidget * {
                             // Cards come from the captured copy, so their indexes stay valid
                             // after the provider's list changes, until a rebuild replaces this
                             // grid.
                             return new CompanyCard(list.at(index), parent);
                         });
        scroll->setWidget(cards);
        next = scroll;
    }
    // The old content leaves the layout and is hidden at once, so it never shows beside the new
    // one while it waits for deleteLater.
    if (m_content) {
        m_area->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = next;
    m_area->addWidget(next);
}
