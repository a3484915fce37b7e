#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QPushButton;

// A company's place on its details page: a titled map box with a marker at the point and a button that
// opens the web map search for it in the browser.
class MapSection : public QWidget {
    Q_OBJECT
public:
    // The coordinates as decimal texts; a text that is not a number gives Tashkent's centre.
    MapSection(QString latitude, QString longitude, QWidget *parent = nullptr);

    static constexpr double kDefaultLatitude = 41.311;
    static constexpr double kDefaultLongitude = 69.279;
    static constexpr int kInitialZoom = 15;

    double latitude() const { return m_lat; }
    double longitude() const { return m_lng; }
    // The web map search: the map service's origin, "/maps/search/?api=1&query=" and the two texts.
    QUrl searchUrl() const;
    QWidget *mapView() const { return m_map; }
    QPushButton *openButton() const { return m_open; }

    void _openInBrowser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_latText;
    QString m_lngText;
    double m_lat;
    double m_lng;
    QWidget *m_box = nullptr;
    QWidget *m_map = nullptr;
    QPushButton *m_open = nullptr;
};
