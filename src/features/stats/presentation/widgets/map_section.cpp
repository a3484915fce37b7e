#include "features/stats/presentation/widgets/map_section.h"
#include "core/widgets/map/tile_map_view.h"

#include "core/services/url_opener.h"
#include "core/utils/app_colors.h"
#include "core/utils/json_read.h"
#include "features/stats/presentation/widgets/directory_assets.h"
#include "i18n/translations.h"
#include "zarn_config.h"

#include <QEvent>
#include <QFrame>
#include <QGeoCoordinate>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kBoxHeight = 300;
constexpr int kButtonSide = 36;
} // namespace

MapSection::MapSection(QString latitude, QString longitude, QWidget *parent)
    : QWidget(parent)
    , m_latText(std::move(latitude))
    , m_lngText(std::move(longitude))
    , m_lat(JsonRead::parseDecimalText(m_latText).value_or(kDefaultLatitude))
    , m_lng(JsonRead::parseDecimalText(m_lngText).value_or(kDefaultLongitude)) {
    setObjectName(QStringLiteral("mapSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = new QLabel(t().shopDetails.mapTitle, this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true); // inside its column
    title->setStyleSheet(QStringLiteral("font-weight: bold; background: transparent;"));
    column->addWidget(title);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("mapBox"));
    box->setFixedHeight(kBoxHeight);
    box->setStyleSheet(QStringLiteral("#mapBox { border: 1px solid ") +
                       AppColors::whiteAt(0.12).name(QColor::HexArgb) +
                       QStringLiteral("; border-radius: 12px; background: ") +
                       AppColors::quietGrey.lighter(140).name() + QStringLiteral("; }"));
    m_box = box;
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    auto *map = new TileMapView(
        QString::fromUtf8(ZarnConfig::companyTileServerUrl) + QStringLiteral("/{z}/{x}/{y}.png"), box);
    map->setObjectName(QStringLiteral("companyMap"));
    map->setAccessibleName(t().shopDetails.mapTitle);
    const QGeoCoordinate point(m_lat, m_lng);
    map->moveTo(point, kInitialZoom);
    map->setMarker(point);
    // Every gesture of the map: drag and fling, wheel, double click and pinch zoom, and the twist.
    map->setRotationEnabled(true);
    map->setCornerRadius(11); // inside the box's border, the box's own rounding
    m_map = map;
    boxLayout->addWidget(m_map);
    column->addWidget(box);

    m_open = new QPushButton(box);
    m_open->setObjectName(QStringLiteral("mapOpenInBrowser"));
    m_open->setIcon(DirectoryAssets::iconSet(QStringLiteral("open_in_new"), 18, Qt::white));
    m_open->setIconSize(QSize(18, 18));
    m_open->setFixedSize(kButtonSide, kButtonSide);
    m_open->setCursor(Qt::PointingHandCursor);
    m_open->setAccessibleName(t().shopDetails.mapTitle);
    m_open->setToolTip(t().shopDetails.mapTitle);
    m_open->setStyleSheet(QStringLiteral("QPushButton { background: ") + AppColors::selectionTeal.name() +
                          QStringLiteral("; border: none; border-radius: 18px; padding: 0; }"
                                         "QPushButton:focus { border: 2px solid white; }"));
    connect(m_open, &QPushButton::clicked, this, &MapSection::_openInBrowser);
    m_open->raise();
    box->installEventFilter(this);
}

QUrl MapSection::searchUrl() const {
    return QUrl(QString::fromUtf8(ZarnConfig::mapSearchUrl) + QStringLiteral("/maps/search/?api=1&query=") +
                    m_latText + QStringLiteral(",") + m_lngText,
                QUrl::StrictMode);
}

void MapSection::_openInBrowser() {
    UrlOpener::open(searchUrl());
}

bool MapSection::eventFilter(QObject *watched, QEvent *event) {
    // The open button keeps its place at the box's top right, above the map.
    if (watched == m_box && event->type() == QEvent::Resize) {
        m_open->move(m_box->width() - kButtonSide - 10, 10);
        m_open->raise();
    }
    return QWidget::eventFilter(watched, event);
}
