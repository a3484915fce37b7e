/*
 * Builds the statistics page: a header with a refresh button and a new-product shortcut, a region
 * chooser beside a flag, and activity rows in three columns. Everything below the header is
 * redrawn by refresh, which runs on every change of the companies provider and after a region
 * choice. The region and activity sections each compare a text key of what they would show with
 * the last one and rebuild only when it differs. The selected region lives in this page
 * (m_allSelected and m_selectedRegion) and decides which region's companies are loaded and which
 * flag shows. On the first event-loop turn, onFirstFrame decides whether to load, waiting out a
 * load that is already running.
 */
#include "features/stats/presentation/pages/stats_screen.h"

#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/utils/app_colors.h"
#include "core/utils/detached.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/looks/shimmer_block.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "features/stats/presentation/pages/region_flags.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "features/stats/presentation/widgets/activity_item.h"
#include "features/stats/presentation/widgets/directory_assets.h"
#include "features/stats/presentation/widgets/directory_parts.h"
#include "features/stats/presentation/widgets/flag_view.h"
#include "features/stats/presentation/widgets/flow_layout.h"
#include "features/stats/presentation/widgets/region_button.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Both glass panels share this fixed height, so the region chooser and the flag line up.
constexpr int kPanelHeight = 430;

QFrame *glassPanel(QWidget *parent, const QString &name) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setProperty("panel", QStringLiteral("glass"));
    panel->setFixedHeight(kPanelHeight);
    return panel;
}

// Replaces the one widget a box holds; the old one goes once the current event is over (it may be
// the sender of the change).
void replaceContent(QVBoxLayout *box, QWidget *&content, QWidget *next) {
    // Content is null on the first call, and the new widget is then simply added.
    if (content) {
        box->removeWidget(content);
        content->hide();
        content->deleteLater();
    }
    content = next;
    box->addWidget(next);
}

} // namespace

// Only the companies provider is held; the sidebar provider is fetched when needed, in
// openNewProduct.
StatsScreen::StatsScreen(QWidget *parent)
    : QWidget(parent)
    , m_companies(Providers::of<CompaniesProvider>()) {
    setObjectName(QStringLiteral("statsScreen"));
    const auto &texts = t().statsScreen;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    // Header: the title, the refresh button and the new product shortcut.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("statsTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("textStyle", QStringLiteral("largePageTitle"));
    header->addWidget(title);
    header->addStretch(1);
    // The guarded pointer lets the coroutine check, before loading, that the page still exists.
    QPointer<StatsScreen> self(this);
    m_refresh = new CustomRefreshButton(
        [self]() -> QCoro::Task<> {
            if (self)
                co_await self->_loadData();
        },
        this);
    m_refresh->setObjectName(QStringLiteral("statsRefresh"));
    header->addWidget(m_refresh);
    m_newProduct = new QPushButton(DirectoryAssets::iconSet(QStringLiteral("add"), 20, Qt::white),
                                   texts.newProduct, this);
    m_newProduct->setObjectName(QStringLiteral("statsNewProduct"));
    m_newProduct->setCursor(Qt::PointingHandCursor);
    m_newProduct->setIconSize(QSize(20, 20));
    m_newProduct->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2);"
            " color: white; border: none; border-radius: 10px; padding: 10px 18px; font-size: 14pt;"
            " font-weight: bold; }"
            "QPushButton:focus { border: 2px solid white; }")
            .arg(AppColors::selectionTeal.name(), AppColors::selectionTeal.darker(124).name()));
    // The shortcut opens the new-product page through openNewProduct.
    connect(m_newProduct, &QPushButton::clicked, this, &StatsScreen::openNewProduct);
    header->addWidget(m_newProduct);
    column->addLayout(header);

    // The region chooser and the flag, side by side (4 : 5).
    auto *panels = new QHBoxLayout;
    panels->setSpacing(20);
    QFrame *left = glassPanel(this, QStringLiteral("regionPanel"));
    m_regionBox = new QVBoxLayout(left);
    m_regionBox->setContentsMargins(12, 16, 12, 16);
    QFrame *right = glassPanel(this, QStringLiteral("flagPanel"));
    auto *flagBox = new QVBoxLayout(right);
    flagBox->setContentsMargins(8, 8, 8, 8);
    m_flag = new FlagView(right);
    flagBox->addWidget(m_flag);
    panels->addWidget(left, 4);
    panels->addWidget(right, 5);
    column->addLayout(panels);

    // The activity rows.
    auto *activityArea = new QWidget(this);
    activityArea->setObjectName(QStringLiteral("activityArea"));
    m_activityBox = new QVBoxLayout(activityArea);
    m_activityBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(activityArea);

    // Every provider change redraws the page through refresh, which also notices the end of a load
    // that onFirstFrame waited for.
    connect(&m_companies, &ChangeNotifier::changed, this, &StatsScreen::refresh);
    // The first draw happens at once, showing shimmers if a load is already running.
    refresh();
    // The decision to load waits for the next event-loop turn, after construction has finished.
    QTimer::singleShot(0, this, &StatsScreen::onFirstFrame);
}

StatsScreen::~StatsScreen() = default;

void StatsScreen::onFirstFrame() {
    // A load already under way (another page's, the splash's): decide once it is over.
    if (m_companies.isLoading()) {
        // refresh sees this flag and calls onFirstFrame again once isLoading turns false.
        m_decideAfterLoad = true;
        return;
    }
    // With no regions yet, the reference data is missing, so everything is loaded through
    // _loadData.
    if (m_companies.regions().isEmpty()) {
        startDetached(_loadData(), QStringLiteral("Loading the statistics"));
        return;
    }
    // The reference lists may have come without the companies (the splash loads only those), and the
    // list another directory page narrowed would show its counts under "all": load all.
    if (!m_companies.hasCompanyList() || !m_companies.listQuery().isAll())
        startDetached(m_companies.loadCompanies(), QStringLiteral("Loading the companies"));
}

QCoro::Task<> StatsScreen::_loadData() {
    // The provider is taken into a local reference, and self is checked after the first await,
    // before m_allSelected and m_selectedRegion are read, because the page may be gone by then.
    QPointer<StatsScreen> self(this);
    CompaniesProvider &companies = m_companies;
    co_await companies.loadInitialData();
    if (!self)
        co_return;
    // The companies of the region the page shows (all regions when none is chosen).
    std::optional<qint64> regionId;
    if (!m_allSelected && m_selectedRegion)
        regionId = m_selectedRegion->id;
    co_await companies.loadCompanies(regionId);
}

void StatsScreen::_onRegionSelected(std::optional<Region> region) {
    // An empty optional is the all-regions choice.
    m_allSelected = !region.has_value();
    m_selectedRegion = std::move(region);
    // The selection is drawn at once, with the chosen button and flag, and the region's companies
    // then load in the background; all regions load with no region id.
    refresh();
    startDetached(
        m_companies.loadCompanies(m_allSelected ? std::nullopt : std::optional<qint64>(m_selectedRegion->id)),
        QStringLiteral("Loading the companies of a region"));
}

// Opens the new-product page and toggles the "products" sidebar section only when another section
// or none is open, so an open "products" section is left as it is.
void StatsScreen::openNewProduct() {
    SidebarProvider &sidebar = Providers::of<SidebarProvider>();
    sidebar.setPage(MenuPage::mahsulotQoshish);
    if (sidebar.openSection() != std::optional<QString>(QStringLiteral("products")))
        sidebar.toggleSection(QStringLiteral("products"));
}

void StatsScreen::refresh() {
    // A load that onFirstFrame waited for has ended. The flag is cleared first so this runs only
    // once, and the decision is deferred to the next event-loop turn rather than made inside the
    // change notice.
    if (m_decideAfterLoad && !m_companies.isLoading()) {
        m_decideAfterLoad = false;
        QTimer::singleShot(0, this, &StatsScreen::onFirstFrame);
    }
    rebuildRegions();
    updateFlag();
    rebuildActivities();
}

void StatsScreen::rebuildRegions() {
    // The key covers the loading state, the selection and every region's id and name, e.g.
    // "ready|all|1=Andijon|2=Buxoro"; while it matches, the buttons already built stay.
    QString key = m_companies.isLoading() ? QStringLiteral("loading") : QStringLiteral("ready");
    key +=
        m_allSelected ? QStringLiteral("|all") : QStringLiteral("|") + QString::number(m_selectedRegion->id);
    for (const Region &region : m_companies.regions())
        key += QStringLiteral("|") + QString::number(region.id) + QStringLiteral("=") + region.name;
    if (key == m_regionsKey)
        return;
    m_regionsKey = key;

    if (m_companies.isLoading()) {
        auto *pills = new QWidget;
        pills->setObjectName(QStringLiteral("regionShimmer"));
        auto *flow = new FlowLayout(pills, 10, 10);
        // While loading, fourteen shimmer placeholders the size of a region button stand in for
        // the buttons.
        for (int i = 0; i < 14; ++i)
            flow->addWidget(new ShimmerBlock(RegionButton::kWidth, RegionButton::kHeight, 20, pills));
        replaceContent(m_regionBox, m_regionContent, pills);
        return;
    }

    QScrollArea *scroll = transparentScroll(QStringLiteral("regionScroll"));
    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("regionButtons"));
    buttons->setAutoFillBackground(false);
    buttons->setStyleSheet(QStringLiteral("#regionButtons { background: transparent; }"));
    // The buttons keep a margin of half the gap around them, so no gap is added between them.
    auto *flow = new FlowLayout(buttons, 0, 0);
    // The all-regions button always comes first and is selected when m_allSelected is set.
    auto *all = new RegionButton(t().statsScreen.allRegions, m_allSelected, buttons);
    connect(all, &QAbstractButton::clicked, this, [this] { _onRegionSelected(std::nullopt); });
    flow->addWidget(all);
    for (const Region &region : m_companies.regions()) {
        const bool selected = !m_allSelected && m_selectedRegion && m_selectedRegion->id == region.id;
        auto *button = new RegionButton(region.name, selected, buttons);
        // Each button captures its region by value, so the region it passes on does not depend on
        // the provider's list later.
        connect(button, &QAbstractButton::clicked, this, [this, region] { _onRegionSelected(region); });
        flow->addWidget(button);
    }
    scroll->setWidget(buttons);
    replaceContent(m_regionBox, m_regionContent, scroll);
}

void StatsScreen::updateFlag() {
    // With all regions chosen, or no region stored, the all-regions picture shows under the fixed
    // key "all".
    if (m_allSelected || !m_selectedRegion) {
        m_flag->showPicture(QStringLiteral("all"), QString::fromLatin1(RegionFlags::allRegions), true);
        return;
    }
    // The flag is found by the name the service sent; the key is the name shown.
    m_flag->showPicture(m_selectedRegion->name, RegionFlags::assetFor(m_selectedRegion->sourceName), false);
}

// Splits count items into columns of at most (count + 2) / 3 each: 7 gives 3, 3, 1; 4 gives 2, 2,
// so only two columns get items; zero or fewer gives an empty list.
QList<int> StatsScreen::columnSizes(int count) {
    QList<int> sizes;
    if (count <= 0)
        return sizes;
    const int perColumn = (count + 2) / 3;
    for (int left = count; left > 0; left -= perColumn)
        sizes.append(qMin(perColumn, left));
    return sizes;
}

void StatsScreen::rebuildActivities() {
    // While loading, the counts are taken as empty, so they stay out of the key and shimmers show
    // instead.
    const bool loading = m_companies.isLoading();
    const QList<CompaniesProvider::ActivityCount> counts =
        loading ? QList<CompaniesProvider::ActivityCount>() : m_companies.activityCounts();
    std::optional<qint64> regionId;
    std::optional<QString> regionName;
    if (!m_allSelected && m_selectedRegion) {
        regionId = m_selectedRegion->id;
        regionName = m_selectedRegion->name;
    }
    QString key = loading ? QStringLiteral("loading") : QStringLiteral("ready");
    // The key joins the state, the region id (or "-"), the region name and each count, e.g.
    // "ready|-|" followed by "|source=name:12#3" for each activity.
    key += QStringLiteral("|") + (regionId ? QString::number(*regionId) : QStringLiteral("-")) +
           QStringLiteral("|") + regionName.value_or(QString());
    for (const auto &c : counts)
        key += QStringLiteral("|") + c.sourceName + QStringLiteral("=") + c.name + QStringLiteral(":") +
               QString::number(c.count) + QStringLiteral("#") + QString::number(c.id);
    if (key == m_activitiesKey)
        return;
    m_activitiesKey = key;
    // m_columns is emptied on every rebuild and refilled only for the three-column layout, so it
    // stays empty in the loading and empty states.
    m_columns.clear();

    auto *content = new QWidget;
    if (loading) {
        content->setObjectName(QStringLiteral("activityShimmer"));
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(15);
        // Three shimmer columns of four blocks each, at an activity row's height.
        for (int c = 0; c < 3; ++c) {
            auto *col = new QVBoxLayout;
            col->setSpacing(8);
            DirectoryParts::addShimmerBlocks(col, content, 4, ActivityItem::kHeight, 10);
            row->addLayout(col, 1);
        }
        replaceContent(m_activityBox, m_activityContent, content);
        return;
    }

    // Counts are loaded but there are none: an empty-state icon and text, with the text also given
    // as the icon's accessible name.
    if (counts.isEmpty()) {
        content->setObjectName(QStringLiteral("activityEmpty"));
        auto *box = new QVBoxLayout(content);
        box->setContentsMargins(0, 30, 0, 30);
        box->setSpacing(10);
        QLabel *icon =
            DirectoryParts::addEmptyState(box, content, QStringLiteral("domain_disabled"),
                                          t().statsScreen.companiesEmpty, QStringLiteral("statsEmptyText"));
        icon->setAccessibleName(t().statsScreen.companiesEmpty);
        replaceContent(m_activityBox, m_activityContent, content);
        return;
    }

    content->setObjectName(QStringLiteral("activityColumns"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(15);
    const QList<int> sizes = columnSizes(int(counts.size()));
    int next = 0;
    // Three columns are always made, even when fewer of them get items, so each keeps a third of
    // the width.
    for (int c = 0; c < 3; ++c) {
        auto *col = new QWidget(content);
        col->setObjectName(QStringLiteral("activityColumn") + QString::number(c));
        auto *box = new QVBoxLayout(col);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        const int inColumn = c < sizes.size() ? sizes[c] : 0;
        // next runs on across columns, so the counts fill the first column from top to bottom,
        // then the second, keeping their order.
        for (int i = 0; i < inColumn; ++i, ++next) {
            const auto &count = counts[next];
            // Each row gets the region id and name, both empty when all regions are chosen.
            box->addWidget(new ActivityItem({count.name, count.count, count.id}, regionId, regionName, col));
        }
        box->addStretch(1);
        row->addWidget(col, 1);
        m_columns.append(col);
    }
    replaceContent(m_activityBox, m_activityContent, content);
}
