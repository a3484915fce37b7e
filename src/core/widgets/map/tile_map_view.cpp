/*
 * Keeps the camera as a centre in world fractions (0 to 1 each way), a zoom level and a bearing,
 * and derives pixels and tiles from them. Camera changes go through setCamera() or rotateBy(),
 * which call requestTiles(). That call lists the tiles covering the view, drops cached images no
 * longer wanted, takes the images the tile source already holds and starts a detached load for the
 * rest. A finished load lands in m_tiles or m_failed unless the view is gone or m_generation has
 * moved on. Painting draws the held tiles over grey, turned about the centre, then the pin
 * upright; input events end in panBy(), zoomBy(), pinchBy() or rotateBy().
 */
#include "core/widgets/map/tile_map_view.h"

#include "core/services/tile_source.h"
#include "core/utils/app_colors.h"
#include "core/utils/detached.h"
#include "core/utils/web_mercator.h"
#include "core/widgets/map/map_pin.h"

#include <QGesture>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTransform>
#include <QWheelEvent>
#include <QtMath>
#include <cmath>

namespace {
constexpr int kWheelStep = 120; // one notch of a mouse wheel
constexpr qreal kMarkerSize = 40;
// A fling starts above this speed (pixels per millisecond) and ends below the second; its speed halves
// every kFlingHalfLifeMs.
constexpr qreal kFlingStartSpeed = 0.3;
constexpr qreal kFlingStopSpeed = 0.02;
constexpr qreal kFlingHalfLifeMs = 120;

// Where a tile is missing: light grey, a shade of the quiet grey.
QColor missingTileColor() {
    return AppColors::quietGrey.lighter(145);
}

double wrapFraction(double x) {
    // fmod keeps the sign: −0.25 stays −0.25 and becomes 0.75 below, so longitude wraps into [0,
    // 1).
    double wrapped = std::fmod(x, 1.0);
    if (wrapped < 0)
        wrapped += 1.0;
    return wrapped;
}
} // namespace

TileMapView::TileMapView(const QString &urlTemplate, QWidget *parent)
    : QWidget(parent)
    , m_template(urlTemplate)
    , m_world(WebMercator::toWorld(QGeoCoordinate(0, 0))) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(64, 64);
    grabGesture(Qt::PinchGesture);
    // About sixty ticks a second; flingStep() measures the real interval, so a late tick still
    // moves the right distance.
    m_fling.setInterval(16);
    connect(&m_fling, &QTimer::timeout, this, &TileMapView::flingStep);
}

void TileMapView::setRotationEnabled(bool enabled) {
    m_rotationEnabled = enabled;
    if (!enabled && m_bearing != 0) {
        m_bearing = 0;
        // A turned view covers a wider area (see visibleTiles), so turning back upright asks for
        // tiles again.
        requestTiles();
        update();
    }
}

void TileMapView::rotateBy(qreal degrees) {
    if (!m_rotationEnabled || degrees == 0)
        return;
    // fmod keeps the sign: a turn of −30 from 10 gives −20, which becomes 340 below.
    m_bearing = std::fmod(m_bearing + degrees, 360.0);
    if (m_bearing < 0)
        m_bearing += 360.0;
    requestTiles();
    update();
    emit cameraMoved(center());
}

QPointF TileMapView::unrotated(const QPointF &pixel) const {
    if (m_bearing == 0)
        return pixel;
    const QPointF c(width() / 2.0, height() / 2.0);
    // The inverse of the turn paintMap() applies about the widget centre.
    QTransform back;
    back.rotate(-m_bearing);
    return c + back.map(pixel - c);
}

void TileMapView::pinchBy(qreal scaleFactor, const QPointF &anchor) {
    if (scaleFactor <= 0)
        return;
    // Scales add as logarithms: two pinches of 1.5 give 0.585 each, 1.17 in all, so one level is
    // taken and 0.17 stays for the next. A pinch to 0.5 gives −1.
    m_pinchLog += std::log2(scaleFactor);
    const int steps = int(m_pinchLog); // toward zero: a level once the scale has doubled or halved
    if (steps == 0)
        return;
    m_pinchLog -= steps;
    zoomBy(steps, anchor);
}

void TileMapView::flingStep() {
    // restart() gives the time since the last tick and restarts the clock; at least 1 ms so every
    // tick decays the speed.
    const qreal elapsed = qMax<qint64>(1, m_flingClock.restart());
    panBy(m_velocity * elapsed);
    // Decay follows the measured time, not the tick count. From 1.0 px/ms the speed falls below
    // kFlingStopSpeed after log2(50) ≈ 5.6 half-lives, about 680 ms.
    m_velocity *= std::pow(0.5, elapsed / kFlingHalfLifeMs);
    if (std::hypot(m_velocity.x(), m_velocity.y()) < kFlingStopSpeed)
        m_fling.stop();
}

void TileMapView::setUrlTemplate(const QString &urlTemplate) {
    if (urlTemplate == m_template)
        return;
    m_template = urlTemplate;
    // Loads still running for the old template see a new generation and drop their images; the
    // sets are cleared because their keys are old addresses.
    ++m_generation;
    m_tiles.clear();
    m_loading.clear();
    m_failed.clear();
    requestTiles();
    update();
}

QUrl TileMapView::tileUrl(const QString &urlTemplate, int x, int y, int z) {
    QString address = urlTemplate;
    // Every occurrence of each placeholder is replaced.
    address.replace(QLatin1String("{x}"), QString::number(x));
    address.replace(QLatin1String("{y}"), QString::number(y));
    address.replace(QLatin1String("{z}"), QString::number(z));
    return QUrl(address);
}

void TileMapView::moveTo(const QGeoCoordinate &point, int zoom) {
    m_fling.stop();   // the map stays where it is sent, not where a released drag would carry it
    m_failed.clear(); // a deliberate move tries the tiles that failed before again
    const QPointF world = WebMercator::toWorld(point);
    // The same place and zoom still request tiles, so the failures cleared above are retried;
    // setCamera() would return without requesting.
    if (world == m_world && qBound(kMinZoom, zoom, kMaxZoom) == m_zoom) {
        requestTiles();
        return;
    }
    setCamera(world, zoom);
}

QGeoCoordinate TileMapView::center() const {
    return WebMercator::fromWorld(m_world);
}

void TileMapView::setMarker(const std::optional<QGeoCoordinate> &point) {
    m_marker = point;
    update();
}

void TileMapView::setTileSource(ITileSource *source) {
    m_source = source;
    ++m_generation;
    m_tiles.clear();
    m_loading.clear();
    m_failed.clear();
    requestTiles();
    update();
}

ITileSource &TileMapView::source() const {
    // The view's own source if one is set, otherwise the shared instance.
    return m_source ? *m_source : TileSource::instance();
}

// The world pixel at the widget's top left corner, whole so that tiles meet without seams.
static QPointF originOf(const QPointF &world, int zoom, const QSize &size) {
    // With the centre at world pixel 1000.6 and a width of 301, the origin x is floor(1000.6 −
    // 150.5) = 850.
    const double side = WebMercator::worldSize(zoom);
    return {std::floor(world.x() * side - size.width() / 2.0),
            std::floor(world.y() * side - size.height() / 2.0)};
}

QPointF TileMapView::pixelOf(const QGeoCoordinate &point) const {
    const double side = WebMercator::worldSize(m_zoom);
    const QPointF world = WebMercator::toWorld(point);
    double dx = world.x() - m_world.x();
    // Brings dx into [−0.5, 0.5): a point at 0.95 with the centre at 0.05 gives 0.9 − floor(1.4) =
    // −0.1, just left of the centre rather than nearly a world away.
    dx -= std::floor(dx + 0.5); // the copy of the world nearest the centre
    const QPointF origin = originOf(m_world, m_zoom, size());
    const QPointF flat((m_world.x() + dx) * side - origin.x(), world.y() * side - origin.y());
    if (m_bearing == 0)
        return flat;
    const QPointF c(width() / 2.0, height() / 2.0);
    QTransform turn;
    // Only the pin's position turns with the map; paintMap() draws the pin itself after restoring
    // the unturned painter.
    turn.rotate(m_bearing);
    return c + turn.map(flat - c);
}

QGeoCoordinate TileMapView::coordinateAt(const QPointF &pixel) const {
    const double side = WebMercator::worldSize(m_zoom);
    const QPointF origin = originOf(m_world, m_zoom, size());
    // The inverse of pixelOf: undo the turn, add the top-left world pixel, divide by the world's
    // side.
    return WebMercator::fromWorld((origin + unrotated(pixel)) / side);
}

QList<TileMapView::VisibleTile> TileMapView::visibleTiles() const {
    QList<VisibleTile> tiles;
    if (width() <= 0 || height() <= 0)
        return tiles;
    const int count = WebMercator::tileCount(m_zoom);
    const int side = WebMercator::kTileSize;
    const QPointF origin = originOf(m_world, m_zoom, size());
    // A turned map shows the corners of a larger square: cover the circle around the view.
    const double reach = m_bearing == 0 ? 0 : (std::hypot(width(), height()) - qMin(width(), height())) / 2.0;
    // For a 400×300 view turned by any angle, reach = (500 − 300) / 2 = 100 pixels more on each
    // side.
    const int x0 = int(std::floor((origin.x() - reach) / side));
    const int x1 = int(std::floor((origin.x() + width() + reach) / side));
    // Rows are clamped to the world, so nothing is listed beyond the poles; columns are not,
    // because wrapColumn brings them round.
    const int y0 = qMax(0, int(std::floor((origin.y() - reach) / side)));
    const int y1 = qMin(count - 1, int(std::floor((origin.y() + height() + reach) / side)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const int column = WebMercator::wrapColumn(x, m_zoom);
            VisibleTile tile;
            tile.tile = QPoint(column, y);
            // The target uses the unwrapped column, so a view wider than the world draws the same
            // tile at each place it repeats.
            tile.target = QRectF(x * double(side) - origin.x(), y * double(side) - origin.y(), side, side);
            // The key is the whole address, so the same column and row at another zoom or template
            // is a different tile.
            tile.key = tileUrl(m_template, column, y, m_zoom).toString();
            tiles.append(tile);
        }
    }
    return tiles;
}

int TileMapView::shownTileCount() const {
    QSet<QString> shown;
    // Counted through a set because a view wider than the world lists one tile more than once.
    for (const VisibleTile &tile : visibleTiles()) {
        if (m_tiles.contains(tile.key))
            shown.insert(tile.key);
    }
    return int(shown.size());
}

int TileMapView::missingTileCount() const {
    QSet<QString> missing;
    for (const VisibleTile &tile : visibleTiles()) {
        if (!m_tiles.contains(tile.key))
            missing.insert(tile.key);
    }
    return int(missing.size());
}

void TileMapView::requestTiles() {
    // Nothing is fetched while hidden; showEvent() asks again.
    if (!isVisible())
        return;
    const QList<VisibleTile> tiles = visibleTiles();
    QSet<QString> wanted;
    for (const VisibleTile &tile : tiles)
        wanted.insert(tile.key);
    // m_tiles keeps only the current view's tiles; a tile panned back into view goes through the
    // source's cached() again.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (wanted.contains(it.key()))
            ++it;
        else
            it = m_tiles.erase(it);
    }
    for (const VisibleTile &tile : tiles) {
        // Skipped while loading or after a failure; moveTo, a zoom change, a new template or a new
        // source clear m_failed.
        if (m_tiles.contains(tile.key) || m_loading.contains(tile.key) || m_failed.contains(tile.key))
            continue;
        const QUrl url(tile.key);
        const QImage image = source().cached(url);
        if (!image.isNull())
            m_tiles.insert(tile.key, image);
        else
            loadTile(tile.key, url);
    }
}

void TileMapView::loadTile(QString key, QUrl url) {
    // Marked before the load starts, so later requestTiles() calls do not start a second load for
    // the same key.
    m_loading.insert(key);
    // Arguments are taken by value with a QPointer to the view, because the task resumes after the
    // load, when the view may be destroyed or its template changed.
    auto task = [](QPointer<TileMapView> self, ITileSource *source, QString key, QUrl url,
                   quint64 generation) -> QCoro::Task<> {
        const QImage image = co_await source->load(url);
        // m_loading is left alone on a stale generation: the change of generation already cleared
        // it.
        if (!self || self->m_generation != generation)
            co_return;
        self->m_loading.remove(key);
        if (image.isNull())
            self->m_failed.insert(key);
        else
            self->m_tiles.insert(key, image);
        self->update();
    };
    startDetached(task(QPointer<TileMapView>(this), &source(), key, url, m_generation),
                  QStringLiteral("Map tile"));
}

void TileMapView::setCamera(const QPointF &world, int zoom) {
    // Longitude wraps round; latitude is clamped to 0..1, the top and bottom edges of the world.
    const QPointF next(wrapFraction(world.x()), qBound(0.0, world.y(), 1.0));
    const int nextZoom = qBound(kMinZoom, zoom, kMaxZoom);
    // An unchanged camera requests, repaints and signals nothing.
    if (next == m_world && nextZoom == m_zoom)
        return;
    if (nextZoom != m_zoom)
        m_failed.clear();
    m_world = next;
    m_zoom = nextZoom;
    requestTiles();
    update();
    emit cameraMoved(center());
}

void TileMapView::panBy(const QPointF &pixels) {
    const double side = WebMercator::worldSize(m_zoom);
    QPointF flat = pixels;
    if (m_bearing != 0) {
        QTransform back;
        back.rotate(-m_bearing);
        flat = back.map(pixels);
    }
    // Dragging content right moves the centre left; a drag of 256 pixels where the world side is
    // 1024 moves it by 0.25.
    setCamera(m_world - flat / side, m_zoom);
}

void TileMapView::zoomBy(int steps, const QPointF &anchor) {
    const int nextZoom = qBound(kMinZoom, m_zoom + steps, kMaxZoom);
    if (nextZoom == m_zoom)
        return;
    // The world position under the anchor stays under it.
    const QPointF fromCentre = unrotated(anchor) - QPointF(width() / 2.0, height() / 2.0);
    const QPointF anchorWorld = m_world + fromCentre / WebMercator::worldSize(m_zoom);
    // With the anchor 100 px right of the centre, side S before and S′ after, the centre moves by
    // 100/S − 100/S′ toward the anchor.
    setCamera(anchorWorld - fromCentre / WebMercator::worldSize(nextZoom), nextZoom);
}

void TileMapView::setCornerRadius(qreal radius) {
    m_cornerRadius = qMax<qreal>(0, radius);
    update();
}

void TileMapView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_cornerRadius <= 0) {
        paintMap(painter);
        return;
    }
    // The map drawn whole, then everything outside a smooth rounded rectangle taken away.
    const qreal ratio = devicePixelRatioF();
    // In device pixels, so the map stays sharp on high-density screens.
    QImage canvas(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    {
        QPainter onCanvas(&canvas);
        paintMap(onCanvas);
        QPainterPath corners; // the rectangle less the rounded one (odd-even fill)
        corners.addRect(QRectF(rect()));
        corners.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        // DestinationOut with opaque black clears the canvas where the corner path lies;
        // antialiasing leaves partial alpha along the curve.
        onCanvas.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        onCanvas.setRenderHint(QPainter::Antialiasing);
        onCanvas.fillPath(corners, Qt::black);
    }
    painter.drawImage(QPointF(0, 0), canvas);
}

void TileMapView::paintMap(QPainter &painter) const {
    // The grey shows wherever no tile is held; painting only draws what m_tiles has and requests
    // nothing.
    painter.fillRect(rect(), missingTileColor());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.save();
    if (m_bearing != 0) {
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_bearing);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    for (const VisibleTile &tile : visibleTiles()) {
        const auto it = m_tiles.constFind(tile.key);
        if (it != m_tiles.constEnd())
            painter.drawImage(tile.target, *it);
    }
    painter.restore();
    // After restore(), so the pin stands upright wherever pixelOf() places it.
    if (m_marker)
        MapPin::paint(painter, pixelOf(*m_marker), kMarkerSize, AppColors::errorRed);
}

void TileMapView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    requestTiles();
}

void TileMapView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    requestTiles();
}

void TileMapView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_fling.stop(); // a press catches a flung map
    m_dragging = true;
    m_lastDrag = event->position();
    // Cleared so a press followed by a release without moving never flings.
    m_velocity = QPointF();
    m_dragClock.start();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void TileMapView::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->position() - m_lastDrag;
    m_lastDrag = event->position();
    // The speed needs time between moves: moves within one millisecond (replayed input) add none.
    const qint64 elapsed = m_dragClock.elapsed();
    if (elapsed > 0) {
        m_dragClock.restart();
        // The newest move weighs 0.8: a previous 1.0 px/ms and 10 px in 5 ms (2.0) give 0.2 + 1.6
        // = 1.8.
        m_velocity = m_velocity * 0.2 + (delta / qreal(elapsed)) * 0.8;
    }
    panBy(delta);
    event->accept();
}

void TileMapView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
        // Released while still moving (not after a pause): the map flies on and slows down.
        const bool moving = m_dragClock.isValid() && m_dragClock.elapsed() < 80;
        if (moving && std::hypot(m_velocity.x(), m_velocity.y()) > kFlingStartSpeed) {
            m_flingClock.start();
            m_fling.start();
        }
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TileMapView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    zoomBy(1, event->position());
    event->accept();
}

void TileMapView::wheelEvent(QWheelEvent *event) {
    // The remainder gathers small deltas from fine-grained wheels and touch pads: three deltas of
    // 40 make one step.
    m_wheelRemainder += event->angleDelta().y();
    // Division truncates toward zero, so −200 gives −1 step and leaves −80.
    const int steps = m_wheelRemainder / kWheelStep;
    m_wheelRemainder -= steps * kWheelStep;
    if (steps != 0)
        zoomBy(steps, event->position());
    event->accept();
}

void TileMapView::keyPressEvent(QKeyEvent *event) {
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Left:
        // A left arrow moves the content right by 80 pixels, showing what lay beyond the left
        // edge.
        panBy(QPointF(kKeyPanPixels, 0));
        break;
    case Qt::Key_Right:
        panBy(QPointF(-kKeyPanPixels, 0));
        break;
    case Qt::Key_Up:
        panBy(QPointF(0, kKeyPanPixels));
        break;
    case Qt::Key_Down:
        panBy(QPointF(0, -kKeyPanPixels));
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1, centre);
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        zoomBy(-1, centre);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TileMapView::event(QEvent *event) {
    if (event->type() == QEvent::NativeGesture) { // touch pads
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture:
            // The value is the scale change since the last event, so 1 + value is the factor
            // pinchBy() gathers.
            pinchBy(1.0 + gesture->value(), gesture->position());
            return true;
        case Qt::RotateNativeGesture:
            // The value is the turn since the last event; rotateBy() ignores it unless rotation is
            // enabled.
            rotateBy(gesture->value());
            return true;
        case Qt::SmartZoomNativeGesture:
            zoomBy(1, gesture->position());
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::Gesture) { // touch screens
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            const QPointF anchor = mapFromGlobal(pinch->centerPoint());
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                pinchBy(pinch->scaleFactor(), anchor);
            if (pinch->changeFlags() & QPinchGesture::RotationAngleChanged)
                rotateBy(pinch->rotationAngle() - pinch->lastRotationAngle());
            gestures->accept(pinch);
            return true;
        }
    }
    // Other gestures and events go on to the usual widget handling.
    return QWidget::event(event);
}
