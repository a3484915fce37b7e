#pragma once

#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <optional>

class ITileSource;

// A slippy map of raster tiles in web Mercator: the tiles come from an address template of its own
// ("…{x}…{y}…{z}…", filled with the tile's column, row and zoom level) through the tile source of the
// run. The user drags it with the mouse (a quick drag flings it on, slowing down), zooms with the wheel
// (about the point under the cursor), a double click or a pinch on a touch pad or screen, pans with the
// arrow keys and zooms with + and −. A map that allows it also turns with a two-finger twist. Where a
// tile is missing (not loaded yet, refused, beyond the poles) the map is light grey. An optional marker
// pin shows one point, always upright.
class TileMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultZoom = 15;
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 19;
    static constexpr int kKeyPanPixels = 80;

    explicit TileMapView(const QString &urlTemplate, QWidget *parent = nullptr);

    QString urlTemplate() const { return m_template; }
    void setUrlTemplate(const QString &urlTemplate);
    // The address of one tile: the template with {x}, {y} and {z} filled in.
    static QUrl tileUrl(const QString &urlTemplate, int x, int y, int z);

    // Moves the camera: the point at the centre, at the zoom level (held within the zoom range).
    void moveTo(const QGeoCoordinate &point, int zoom);
    void moveTo(const QGeoCoordinate &point) { moveTo(point, m_zoom); }
    QGeoCoordinate center() const;
    int zoom() const { return m_zoom; }

    // Turning by a twist gesture: off at first. Turned off, the map stands north up again.
    void setRotationEnabled(bool enabled);
    bool isRotationEnabled() const { return m_rotationEnabled; }
    // The map's turn in degrees, clockwise, 0 to 360 (0: north up).
    qreal bearing() const { return m_bearing; }
    // Whether a fling still carries the map on.
    bool isFlinging() const { return m_fling.isActive(); }

    void setMarker(const std::optional<QGeoCoordinate> &point);
    std::optional<QGeoCoordinate> marker() const { return m_marker; }

    // Rounded corners of this radius, smooth: the map inside a rounded box shows none of its own corners.
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_cornerRadius; }

    // Replaces the run's tile source for this view (tests); null goes back to the run's.
    void setTileSource(ITileSource *source);

    // Where a point shows in the widget (the copy of the world nearest the centre), and the reverse.
    QPointF pixelOf(const QGeoCoordinate &point) const;
    QGeoCoordinate coordinateAt(const QPointF &pixel) const;

    // Tiles drawn now and tiles asked for but not there (tests and diagnostics).
    int shownTileCount() const;
    int missingTileCount() const;

    QSize sizeHint() const override { return {640, 480}; }

signals:
    // The camera moved (a drag, a zoom, a key, moveTo): the new centre.
    void cameraMoved(const QGeoCoordinate &center);

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintMap(QPainter &painter) const;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct VisibleTile {
        QPoint tile; // column (wrapped) and row
        QRectF target;
        QString key;
    };
    QList<VisibleTile> visibleTiles() const;
    ITileSource &source() const;
    void requestTiles();
    void loadTile(QString key, QUrl url);
    void panBy(const QPointF &pixels);
    // Changes the zoom by `steps` levels, keeping the point under `anchor` where it is.
    void zoomBy(int steps, const QPointF &anchor);
    void setCamera(const QPointF &world, int zoom);
    void rotateBy(qreal degrees);
    // A pinch's scale, gathered until it makes whole zoom levels (a doubling is one level).
    void pinchBy(qreal scaleFactor, const QPointF &anchor);
    void flingStep();
    // A widget point turned back to the map's north-up frame, about the centre.
    QPointF unrotated(const QPointF &pixel) const;

    QString m_template;
    QPointF m_world; // the centre as world fractions
    int m_zoom = kDefaultZoom;
    std::optional<QGeoCoordinate> m_marker;
    ITileSource *m_source = nullptr;

    QHash<QString, QImage> m_tiles; // by address, the tiles of the current view
    QSet<QString> m_loading;
    QSet<QString> m_failed;
    quint64 m_generation = 0; // a new template drops what loads for the old one

    bool m_dragging = false;
    QPointF m_lastDrag;
    int m_wheelRemainder = 0;

    bool m_rotationEnabled = false;
    qreal m_bearing = 0;
    qreal m_cornerRadius = 0;
    qreal m_pinchLog = 0; // log2 of the pinch scale not yet turned into zoom levels

    QElapsedTimer m_dragClock;
    QPointF m_velocity; // pixels per millisecond, smoothed over the last moves of a drag
    QTimer m_fling;
    QElapsedTimer m_flingClock;
};
