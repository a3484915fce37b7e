#pragma once

#include "zarn_config.h"

#include <QGeoCoordinate>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QLabel;
class TileMapView;
class HoverableButton;

// A full page with a map on which the seller chooses a place: the map moves under a pin fixed at its
// centre, and the confirm button hands the point under the pin back. On opening the page tries once to
// centre the map on the device's position. It is pushed on the navigator and closes itself.
class LocationPickerScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultLatitude = 41.2995;
    static constexpr double kDefaultLongitude = 69.2401;
    static constexpr int kZoom = 15;
    static constexpr int kPinSize = 45;

    // The map's tiles come from the tile server of the build; tests give another origin.
    explicit LocationPickerScreen(const QString &tileServer = QString::fromUtf8(ZarnConfig::tileServerUrl),
                                  QWidget *parent = nullptr);
    ~LocationPickerScreen() override;

    // The tile addresses of the picker's map on a tile server's origin.
    static QString tileTemplate(const QString &tileServer);

    QGeoCoordinate selectedLocation() const { return m_selectedLocation; }
    bool isLoading() const { return m_isLoading; }
    TileMapView *mapView() const { return m_map; }
    QAbstractButton *backButton() const { return m_back; }
    HoverableButton *confirmButton() const { return m_confirm; }
    QAbstractButton *myLocationButton() const { return m_myLocation; }

signals:
    // Sent once: the point under the pin when the confirm button closed the page, nothing when the page
    // went any other way (the back arrow, the navigator dropping it).
    void closed(std::optional<QGeoCoordinate> point);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _determinePosition();
    void setLoading(bool loading);
    void finish(std::optional<QGeoCoordinate> point);
    void placeOverlays();

    TileMapView *m_map;
    QWidget *m_body;
    QWidget *m_pin;
    QWidget *m_overlay;
    HoverableButton *m_confirm;
    QAbstractButton *m_myLocation;
    QAbstractButton *m_back;
    QGeoCoordinate m_selectedLocation{kDefaultLatitude, kDefaultLongitude};
    bool m_isLoading = true;
    bool m_closed = false;
};
