/*
 * Shows a full-page map under a fixed pin at its centre, so the chosen point is whatever
 * coordinate the map's camera is centred on. The confirm button reports that point through closed
 * and removes the page from its navigator; the back arrow reports no point. The map, loading
 * overlay, pin and both buttons are children of m_body, placed by hand in placeOverlays each time
 * the body or the page resizes. On construction, and on each press of the my-location button, a
 * detached coroutine checks the location service and permission, asks for the device position and
 * moves the map there, ending the loading state on each path where the page still exists.
 */
#include "core/widgets/location_picker_screen.h"

#include "core/router/navigator.h"
#include "core/services/geolocator.h"
#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/looks/busy_spinner.h"
#include "core/widgets/hoverable_button.h"
#include "core/widgets/map/map_pin.h"
#include "core/widgets/map/tile_map_view.h"
#include "i18n/translations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Pixel distances from the body's bottom and right edges, and the sizes, used by placeOverlays for
// the confirm and my-location buttons.
constexpr int kConfirmBottom = 30;
constexpr int kConfirmHeight = 56;
constexpr int kMyLocationSide = 56;
constexpr int kMyLocationRight = 30;
constexpr int kMyLocationBottom = 100;

// The pin over the map's centre; it lets the mouse through to the map.
class _CentrePin : public QWidget {
public:
    explicit _CentrePin(QWidget *parent)
        : QWidget(parent) {
        // Mouse events pass through to the map beneath, so a drag that starts on the pin still
        // moves the map.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(LocationPickerScreen::kPinSize, LocationPickerScreen::kPinSize + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The pin is painted at widget y kPinSize; placeOverlays puts that point at the body
        // centre's y plus one.
        MapPin::paint(p, QPointF(width() / 2.0, LocationPickerScreen::kPinSize),
                      LocationPickerScreen::kPinSize, AppColors::errorRed);
    }
};

// The confirm button's face: the label on a diagonal teal gradient with rounded corners.
class _ConfirmFace : public QWidget {
public:
    explicit _ConfirmFace(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(text) {
        setFixedHeight(kConfirmHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the antialiased edge inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        // The gradient runs from a lighter to a darker teal, from the top-left to the bottom-right
        // corner.
        gradient.setColorAt(0, AppColors::selectionTeal.lighter(115));
        gradient.setColorAt(1, AppColors::selectionTeal.darker(125));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(box, 12, 12);
        QFont font = this->font();
        font.setPointSize(16);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        p.setFont(font);
        p.setPen(AppColors::whiteAt(1));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// The round white my-location button with a dark cross-hair.
class _MyLocationButton : public QToolButton {
public:
    explicit _MyLocationButton(QWidget *parent)
        : QToolButton(parent) {
        setFixedSize(kMyLocationSide, kMyLocationSide);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(Qt::NoPen);
        // A translucent black disc 2 pixels lower than the face gives its drop shadow.
        p.setBrush(QColor(0, 0, 0, 50));
        p.drawEllipse(box.translated(0, 2));
        // A pressed button paints a slightly darker white face.
        p.setBrush(isDown() ? AppColors::whiteAt(1).darker(110) : AppColors::whiteAt(1));
        p.drawEllipse(box);
        // A teal ring shows keyboard focus or hover.
        if (hasFocus() || underMouse()) {
            p.setPen(QPen(AppColors::selectionTeal, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box.adjusted(1, 1, -1, -1));
        }
        // The cross-hair is a ring of radius 8 with four ticks from 8 to 12 pixels out, and a
        // filled dot of radius 3.5 at the centre.
        const QPointF c = box.center();
        p.setPen(QPen(AppColors::darkGround, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 8.0, 8.0);
        p.drawLine(QPointF(c.x(), c.y() - 12), QPointF(c.x(), c.y() - 8));
        p.drawLine(QPointF(c.x(), c.y() + 8), QPointF(c.x(), c.y() + 12));
        p.drawLine(QPointF(c.x() - 12, c.y()), QPointF(c.x() - 8, c.y()));
        p.drawLine(QPointF(c.x() + 8, c.y()), QPointF(c.x() + 12, c.y()));
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::darkGround);
        p.drawEllipse(c, 3.5, 3.5);
    }
};

// The top bar's white back arrow.
class _BackArrow : public QToolButton {
public:
    explicit _BackArrow(QWidget *parent)
        : QToolButton(parent) {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setAutoRaise(true);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A faint white disc behind the arrow on hover or focus, stronger while pressed.
        if (underMouse() || hasFocus() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::whiteAt(isDown() ? 0.2 : 0.1));
            p.drawEllipse(QRectF(rect()));
        }
        // A 22-pixel square centred in the button holds the arrow: a shaft 3 pixels in from each
        // side and a head 7 pixels high and wide.
        const QRectF box((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22);
        p.setPen(QPen(AppColors::whiteAt(1), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal y = box.center().y();
        p.drawLine(QPointF(box.left() + 3, y), QPointF(box.right() - 3, y));
        p.drawPolyline(QPolygonF{QPointF(box.left() + 10, y - 7), QPointF(box.left() + 3, y),
                                 QPointF(box.left() + 10, y + 7)});
    }
};
} // namespace

QString LocationPickerScreen::tileTemplate(const QString &tileServer) {
    // The {x}, {y} and {z} placeholders are left in the template for TileMapView to fill per tile;
    // the server string is used as given, as the base.
    return tileServer + QStringLiteral("/tiles?l=map&x={x}&y={y}&z={z}&scale=1&lang=uz_UZ");
}

LocationPickerScreen::LocationPickerScreen(const QString &tileServer, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("locationPickerScreen"));
    const auto &texts = t().locationPicker;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("locationPickerBar"));
    bar->setStyleSheet(QStringLiteral("#locationPickerBar { background-color: ") +
                       cssColor(AppColors::glassBackground) + QStringLiteral("; border: none; }"));
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    barRow->setSpacing(8);
    m_back = new _BackArrow(bar);
    m_back->setObjectName(QStringLiteral("locationPickerBack"));
    m_back->setAccessibleName(t().auth.goBack);
    m_back->setToolTip(t().auth.goBack);
    // The back arrow closes the page without a point.
    connect(m_back, &QAbstractButton::clicked, this, [this] { finish(std::nullopt); });
    barRow->addWidget(m_back);
    auto *title = new QLabel(texts.title, bar);
    title->setObjectName(QStringLiteral("locationPickerTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(
        QStringLiteral("font-size: 18pt; font-weight: bold; color: white; background: transparent;"));
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("locationPickerBody"));
    column->addWidget(m_body, 1);
    // The body is filtered too, so a change of its size alone, such as the bar's height changing,
    // re-places the overlays.
    m_body->installEventFilter(this);

    m_map = new TileMapView(tileTemplate(tileServer), m_body);
    m_map->setObjectName(QStringLiteral("locationPickerMap"));
    m_map->setAccessibleName(texts.title);
    // The map opens on m_selectedLocation's initial value, at kZoom.
    m_map->moveTo(m_selectedLocation, kZoom);
    // The point under the pin follows the camera; nothing else changes on the page.
    connect(m_map, &TileMapView::cameraMoved, this,
            [this](const QGeoCoordinate &centre) { m_selectedLocation = centre; });

    m_pin = new _CentrePin(m_body);
    m_pin->setObjectName(QStringLiteral("locationPickerPin"));

    m_overlay = new QWidget(m_body);
    m_overlay->setObjectName(QStringLiteral("locationPickerLoading"));
    m_overlay->setAttribute(Qt::WA_StyledBackground);
    m_overlay->setStyleSheet(QStringLiteral("#locationPickerLoading { background-color: ") +
                             cssColor(QColor(0, 0, 0, 66)) + QStringLiteral("; }"));
    auto *overlayBox = new QVBoxLayout(m_overlay);
    // The overlay holds a centred busy spinner and dims the map while loading.
    overlayBox->addWidget(new BusySpinner(44, BusySpinner::Look::arc, m_overlay), 0, Qt::AlignCenter);

    auto *face = new _ConfirmFace(texts.pinLocation, nullptr);
    // The confirm lambda reads m_selectedLocation when it runs, so it reports the point under the
    // pin at that moment.
    m_confirm = new HoverableButton(
        face, [this] { finish(m_selectedLocation); }, HoverableButton::kDefaultDurationMs,
        HoverableButton::kDefaultScale, m_body);
    m_confirm->setObjectName(QStringLiteral("locationPickerConfirm"));
    m_confirm->setAccessibleName(texts.pinLocation);
    m_confirm->zoomEffect()->setShadow(HoverZoomEffect::Shadow{QColor(0, 0, 0, 90), QPointF(0, 4), 12, 12});

    m_myLocation = new _MyLocationButton(m_body);
    m_myLocation->setObjectName(QStringLiteral("locationPickerMyLocation"));
    m_myLocation->setToolTip(texts.myLocation);
    m_myLocation->setAccessibleName(texts.myLocation);
    // Each press starts another position request; the page does not wait for the first to end.
    connect(m_myLocation, &QAbstractButton::clicked, this,
            [this] { startDetached(_determinePosition(), QStringLiteral("Device position")); });

    // Places everything once now, before any resize event arrives.
    placeOverlays();
    // Once the page is on the navigator, so that its notices have a window.
    QTimer::singleShot(0, this,
                       [this] { startDetached(_determinePosition(), QStringLiteral("Device position")); });
}

// A page destroyed without finishing still emits closed with no point, so a listener always hears
// back once.
LocationPickerScreen::~LocationPickerScreen() {
    if (!m_closed) {
        m_closed = true;
        emit closed(std::nullopt);
    }
}

void LocationPickerScreen::finish(std::optional<QGeoCoordinate> point) {
    // m_closed makes finish run once: a second confirm, or back after confirm, does nothing.
    if (m_closed)
        return;
    m_closed = true;
    // Emitted before the page is removed, so receivers get the point while the page still exists;
    // with no navigator, the page only emits.
    emit closed(point);
    if (Navigator *nav = Navigator::of(this))
        nav->removePage(this);
}

void LocationPickerScreen::setLoading(bool loading) {
    // The loading flag and the overlay's visibility are kept together.
    m_isLoading = loading;
    m_overlay->setVisible(loading);
}

bool LocationPickerScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_body && event->type() == QEvent::Resize)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void LocationPickerScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The page's own resize also re-places the overlays, since the confirm margins depend on the
    // window's width.
    placeOverlays();
}

void LocationPickerScreen::placeOverlays() {
    const QRect area = m_body->rect();
    m_map->setGeometry(area);
    m_overlay->setGeometry(area);
    // The pin's tip on the map's centre.
    const QPoint centre = area.center();
    // Centres the pin horizontally and puts its painted tip on the centre's row.
    m_pin->move(centre.x() - m_pin->width() / 2, centre.y() - kPinSize + 1);
    // Side margins: 30 % of the window's width each on a window wider than 600 px, else 20 px.
    const int windowWidth = window()->width();
    // Window and body 1000 wide: margins of 300 leave a 400-wide button. Window and body 500 wide:
    // margins of 20 leave 460. The width is never below 80.
    const int margin = windowWidth > 600 ? qRound(windowWidth * 0.3) : 20;
    const int width = qMax(80, area.width() - 2 * margin);
    // The button's bottom stays kConfirmBottom above the body's bottom.
    m_confirm->setGeometry(margin, area.height() - kConfirmBottom - kConfirmHeight, width, kConfirmHeight);
    // The my-location button's bottom sits 100 pixels above the body's, 14 pixels above the
    // confirm button's top.
    m_myLocation->move(area.width() - kMyLocationRight - kMyLocationSide,
                       area.height() - kMyLocationBottom - kMyLocationSide);
    // The raise order keeps the loading overlay over the map but under the pin and both buttons.
    m_overlay->raise();
    m_pin->raise();
    m_confirm->raise();
    m_myLocation->raise();
}

QCoro::Task<> LocationPickerScreen::_determinePosition() {
    // Every co_await may outlive the page, so self is checked after each one before members are
    // touched.
    QPointer<LocationPickerScreen> self(this);
    IGeolocator &geolocator = Geolocator::instance();
    const bool enabled = co_await geolocator.isLocationServiceEnabled();
    if (!self)
        co_return;
    // A disabled location service gives a warning and no request.
    if (!enabled) {
        MessageHelper::showWarning(this, t().locationPicker.enableGps);
        setLoading(false);
        co_return;
    }
    LocationPermission permission = co_await geolocator.checkPermission();
    if (!self)
        co_return;
    // A plain denial is asked once more; a second denial ends with an error.
    if (permission == LocationPermission::denied) {
        permission = co_await geolocator.requestPermission();
        if (!self)
            co_return;
        if (permission == LocationPermission::denied) {
            MessageHelper::showError(this, t().locationPicker.permissionDenied);
            setLoading(false);
            co_return;
        }
    }
    // A permanent denial is not asked again; the user only sees an error.
    if (permission == LocationPermission::deniedForever) {
        MessageHelper::showError(this, t().locationPicker.permissionPermanentlyDenied);
        setLoading(false);
        co_return;
    }
    const PositionReply reply = co_await Geolocator::currentPosition();
    if (!self)
        co_return;
    if (reply.position) {
        // The point is set at once as well as by the map's cameraMoved, so it is right even before
        // the map reports its move.
        m_selectedLocation = *reply.position;
        setLoading(false);
        m_map->moveTo(*reply.position, kZoom);
        co_return;
    }
    // The platform refused access when asked for the position: said as a refused permission. Any other
    // failure (no fix, time-out) ends the wait without a notice.
    if (reply.failure == PositionReply::Failure::accessDenied)
        MessageHelper::showError(this, t().locationPicker.permissionDenied);
    setLoading(false);
}
