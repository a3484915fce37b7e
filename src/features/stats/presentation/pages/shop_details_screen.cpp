/*
 * Shows one company's record in three states, chosen again on every change of the companies or
 * sidebar provider: a spinner while loading, a not-found note with a way back, or the record page.
 * The page starts its own load on the first event-loop turn after construction, for the company id
 * the sidebar holds. Until then it shows the spinner rather than a detail left over from an
 * earlier visit. Each state is built as one fresh widget and swapped into the outer box only when
 * a key made of the state and the record's identity changes. The record page puts a requisites
 * card and media in a wide left column, and an information card and a map in a narrow right one.
 */
#include "features/stats/presentation/pages/shop_details_screen.h"

#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/utils/app_colors.h"
#include "core/utils/detached.h"
#include "core/widgets/lists/flex_column.h"
#include "core/widgets/looks/busy_spinner.h"
#include "core/widgets/hoverable_button.h"
#include "core/widgets/text/text_dialog.h"
#include "core/widgets/text/wrap_label.h"
#include "features/stats/presentation/pages/company_detail_texts.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "features/stats/presentation/widgets/directory_assets.h"
#include "features/stats/presentation/widgets/map_section.h"
#include "features/stats/presentation/widgets/media_card.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The providers are fetched once and kept by reference for the whole life of the page.
ShopDetailsScreen::ShopDetailsScreen(QWidget *parent)
    : QWidget(parent)
    , m_sidebar(Providers::of<SidebarProvider>())
    , m_companies(Providers::of<CompaniesProvider>()) {
    setObjectName(QStringLiteral("shopDetailsScreen"));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    // A change in either provider re-runs rebuild, and its key decides whether anything is
    // actually rebuilt.
    connect(&m_companies, &ChangeNotifier::changed, this, &ShopDetailsScreen::rebuild);
    connect(&m_sidebar, &ChangeNotifier::changed, this, &ShopDetailsScreen::rebuild);
    // Deferred to the next event-loop turn so the load begins after construction; the rebuild just
    // below shows the spinner meanwhile when a company is named, since m_loadStarted is still
    // false.
    QTimer::singleShot(0, this, [this] { startDetached(_loadData(), QStringLiteral("Loading a company")); });
    rebuild();
}

ShopDetailsScreen::~ShopDetailsScreen() = default;

// Asks the companies provider for the detail of the company the sidebar names; any changed signal
// the provider emits meanwhile reaches rebuild.
QCoro::Task<> ShopDetailsScreen::_loadData() {
    const std::optional<qint64> profileId = m_sidebar.profileId();
    // With no company named, nothing is loaded and m_loadStarted stays false; rebuild then shows
    // the provider's current detail, or the not-found state when it has none.
    if (!profileId)
        co_return;
    // Set before awaiting, so a rebuild caused by the load's own change notices stops treating the
    // page as waiting and follows isDetailLoading instead.
    m_loadStarted = true;
    co_await m_companies.loadCompanyDetail(*profileId);
}

void ShopDetailsScreen::rebuild() {
    // Until this page's own load has started, the record of an earlier visit is not shown.
    const bool waiting = m_sidebar.profileId() && !m_loadStarted;
    const std::optional<CompanyDetail> &detail = m_companies.companyDetail();
    QString state;
    // Loading is checked first, so a stale detail never shows under a load that is running or has
    // not yet started; only after that does a missing detail mean not found.
    if (m_companies.isDetailLoading() || waiting)
        state = QStringLiteral("loading");
    else if (!detail)
        state = QStringLiteral("notFound");
    else
        state = QStringLiteral("record");
    // For a record the key adds the id, name and region, e.g. "record42" followed by the name and
    // region; a change limited to other fields of the same record leaves the built page as it is.
    const QString key =
        state + (state == QLatin1String("record")
                     ? QString::number(detail->profileId) + detail->organizationName + detail->region
                     : QString());
    // m_content is null before the first build, so the first call always builds something.
    if (key == m_key && m_content)
        return;
    m_key = key;
    m_state = state;

    QWidget *next = nullptr;
    if (state == QLatin1String("loading")) {
        next = new QWidget;
        next->setObjectName(QStringLiteral("shopLoading"));
        auto *box = new QVBoxLayout(next);
        box->setContentsMargins(0, 80, 0, 80);
        box->addWidget(new BusySpinner(40, BusySpinner::Look::ring, next), 0, Qt::AlignCenter);
    } else if (state == QLatin1String("notFound")) {
        next = buildNotFound();
    } else {
        next = buildRecord(*detail);
    }
    // deleteLater waits until control returns to the event loop, so a handler inside the old page
    // that led to this rebuild can finish first.
    if (m_content) {
        m_box->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = next;
    m_box->addWidget(next);
}

QWidget *ShopDetailsScreen::buildNotFound() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("shopNotFound"));
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(0, 80, 0, 80);
    box->setSpacing(12);
    auto *text = new QLabel(t().shopDetails.notFound, page);
    text->setObjectName(QStringLiteral("shopNotFoundText"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("font-size: 16pt; background: transparent; color: ") +
                        AppColors::whiteAt(0.54).name(QColor::HexArgb) + QStringLiteral(";"));
    box->addWidget(text);
    auto *back =
        new QPushButton(DirectoryAssets::iconSet(QStringLiteral("arrow_back"), 18, AppColors::selectionTeal),
                        t().shopDetails.back, page);
    back->setObjectName(QStringLiteral("shopNotFoundBack"));
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; padding: 8px 12px; "
                       "color: ") +
        AppColors::selectionTeal.name() +
        QStringLiteral("; } QPushButton:focus { border: 1px solid white; }"));
    // Switches the sidebar to MenuPage::statistika, unlike the record's own back button, which
    // goes to MenuPage::haridorlar.
    connect(back, &QPushButton::clicked, this, [this] { m_sidebar.setPage(MenuPage::statistika); });
    box->addWidget(back, 0, Qt::AlignCenter);
    return page;
}

QWidget *ShopDetailsScreen::_buildField(const QString &label, const std::optional<QString> &value,
                                       bool wholeText) {
    // Returning null lets _buildInfoCard drop the field, so a card lists only the values that
    // show.
    if (!CompanyDetailTexts::fieldShows(value))
        return nullptr;
    auto *field = new QWidget;
    field->setObjectName(QStringLiteral("detailField"));
    auto *box = new QVBoxLayout(field);
    box->setContentsMargins(0, 8, 0, 8);
    box->setSpacing(4);
    auto *caption = new QLabel(label, field);
    caption->setObjectName(QStringLiteral("detailFieldLabel"));
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true); // inside its column, as the card's title
    caption->setStyleSheet(QStringLiteral("font-size: 11pt; background: transparent; border: none; color: ") +
                           AppColors::whiteAt(0.6).name(QColor::HexArgb) + QStringLiteral(";"));
    auto *text = new WrapLabel(*value, field); // a long word breaks inside the field
    text->setObjectName(QStringLiteral("detailFieldValue"));
    // Tab focus lets keyboard users reach the value, and the focus rule in the style sheet below
    // then draws the teal border.
    text->setFocusPolicy(Qt::TabFocus);
    text->setSelectable(true);
    // A screen reader reads the caption with the value: a label exposes no more than its name.
    text->setAccessibleName(label + QStringLiteral(": ") + *value);
    text->setStyleSheet(QStringLiteral("QLabel { font-size: 13pt; padding: 10px 12px; border-radius: 8px; "
                                       "background: transparent; border: 1px solid ") +
                        AppColors::whiteAt(0.24).name(QColor::HexArgb) +
                        QStringLiteral("; } QLabel:focus { border: 1px solid ") +
                        AppColors::selectionTeal.name() + QStringLiteral("; }"));
    // Making the value the caption's buddy links the two, so focus moves to the value through the
    // caption's mnemonic.
    caption->setBuddy(text);
    box->addWidget(caption);
    // With wholeText the value is handed to TextDialog::wholeText together with the label, and the
    // widget it returns is laid out in the value's place.
    box->addWidget(wholeText ? TextDialog::wholeText(text, label) : text);
    return field;
}

QWidget *ShopDetailsScreen::_buildInfoCard(const QString &title, const QList<QWidget *> &fields) {
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("detailCard"));
    card->setProperty("panel", QStringLiteral("glass"));
    auto *box = new QVBoxLayout(card);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(4);
    auto *heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("detailCardTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setStyleSheet(
        QStringLiteral("font-size: 16pt; font-weight: bold; background: transparent; border: none;"));
    box->addWidget(heading);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    box->addWidget(divider);
    // Null entries are skipped, so callers can pass the results of _buildField straight in.
    for (QWidget *field : fields) {
        if (field)
            box->addWidget(field);
    }
    return card;
}

// Builds the record page from the given detail; every widget is created here and owned by the
// returned page, which rebuild installs.
QWidget *ShopDetailsScreen::buildRecord(const CompanyDetail &d) {
    const auto &texts = t().shopDetails;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("shopRecord"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *backFace = new QPushButton(page);
    backFace->setObjectName(QStringLiteral("shopBack"));
    backFace->setIcon(DirectoryAssets::iconSet(QStringLiteral("arrow_back"), 24, Qt::white));
    backFace->setIconSize(QSize(24, 24));
    backFace->setFixedSize(44, 44);
    backFace->setAccessibleName(texts.back);
    backFace->setToolTip(texts.back);
    backFace->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 22px; "
                       "padding: 0; } QPushButton:hover, QPushButton:focus { background: ") +
        AppColors::whiteAt(0.1).name(QColor::HexArgb) + QStringLiteral("; }"));
    connect(backFace, &QPushButton::clicked, this, [this] { m_sidebar.setPage(MenuPage::haridorlar); });
    // The back button is wrapped in a HoverableButton with the default duration and scale, and the
    // wrapper, not the bare button, goes into the header.
    header->addWidget(new HoverableButton(backFace, {}, HoverableButton::kDefaultDurationMs,
                                          HoverableButton::kDefaultScale, page));
    auto *name = new WrapLabel(d.organizationName, page);
    name->setObjectName(QStringLiteral("shopName"));
    name->setProperty("textStyle", QStringLiteral("pageTitle"));
    // The name takes all the space left beside the back button and wraps inside it.
    header->addWidget(name, 1);
    column->addLayout(header);

    // Two columns, 2 : 1, each as wide as its share (titles and fields wrap inside it).
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    auto *leftColumn = new FlexColumn(page);
    leftColumn->setObjectName(QStringLiteral("shopDetailsLeft"));
    auto *left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(20);
    // Requisites card: only the legal address is laid out whole; the region field joins region and
    // district with ", ".
    left->addWidget(_buildInfoCard(
        texts.titleRequisites, {_buildField(texts.legalAddress, d.address, true), _buildField(texts.phone, d.phone),
                                _buildField(texts.directorName, d.director),
                                _buildField(texts.region, d.region + QStringLiteral(", ") + d.district)}));
    // The media card is added only when MediaCard::hasMedia accepts the images and the video URL.
    if (MediaCard::hasMedia(d.images, d.videoUrl))
        left->addWidget(new MediaCard(d.images, d.videoUrl, page));
    // The stretch at the foot keeps the cards of each column at the top.
    left->addStretch(1);

    auto *rightColumn = new FlexColumn(page);
    rightColumn->setObjectName(QStringLiteral("shopDetailsRight"));
    auto *right = new QVBoxLayout(rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(20);
    // Fields that do not show come back null and stay in the list; _buildInfoCard skips them.
    QList<QWidget *> info{
        _buildField(texts.orgName, d.organizationName),
        _buildField(texts.orgType, d.category ? std::optional<QString>(d.category->name) : std::nullopt),
        _buildField(texts.activityType,
                    d.activityType ? std::optional<QString>(d.activityType->name) : std::nullopt),
        _buildField(texts.foundingYear, d.foundingYear),
        _buildField(texts.joinedDate, d.joinedDate),
        _buildField(texts.extraInfo, d.description, true)};
    // The location field appears whenever a location exists, with 0.0 for a missing coordinate:
    // latitude 41 and no longitude gives "41.0, 0.0".
    if (d.location)
        info.append(_buildField(texts.location, CompanyDetailTexts::location(*d.location)));
    right->addWidget(_buildInfoCard(texts.titleInfo, info));
    // The map needs both coordinates, so a half-filled location shows the text field but no map.
    if (d.location && d.location->latitude && d.location->longitude) {
        right->addWidget(new MapSection(CompanyDetailTexts::coordinate(*d.location->latitude),
                                        CompanyDetailTexts::coordinate(*d.location->longitude), page));
    }
    right->addStretch(1);

    // Stretch factors 2 and 1 give the left column two thirds of the row's width.
    row->addWidget(leftColumn, 2);
    row->addWidget(rightColumn, 1);
    column->addLayout(row);
    return page;
}
