#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// Where map views get their raster tiles.
class ITileSource {
public:
    virtual ~ITileSource() = default;
    // A tile that is in memory already, or a null image.
    virtual QImage cached(const QUrl &url) const = 0;
    // The tile at the address; a null image when it cannot be had (refused address, network failure, a
    // status other than 2xx, not a PNG or JPEG picture, larger than 1024 x 1024).
    virtual QCoro::Task<QImage> load(QUrl url) = 0;
};

// Tiles from a tile server over HTTP.
//
// It has a network manager of its own, so no cookie, token or CSRF header of the marketplace session
// ever reaches a tile host; every request names the map view in its User-Agent, as tile services ask.
// Replies go to a disk cache that outlasts the run (and follows the server's caching headers). Tiles are
// decoded on a worker by the rule of every picture from outside (PictureDecoder): PNG and JPEG only, and
// none larger than 1024 x 1024; decoded tiles stay in a bounded memory cache. A reply larger than the size
// limit is cut off and refused. Two callers of one address share one request. A failure is not remembered, so
// a later call tries again.
class NetworkTileSource : public QObject, public ITileSource {
    Q_OBJECT
public:
    // `cacheDirectory` empty: the application's cache location, folder "tiles".
    explicit NetworkTileSource(const QString &cacheDirectory = {}, QObject *parent = nullptr);
    ~NetworkTileSource() override;

    static QString defaultCacheDirectory();
    // "TileMapView (<application id>)".
    static QByteArray userAgent();
    static bool isLoadable(const QUrl &url);

    QImage cached(const QUrl &url) const override;
    QCoro::Task<QImage> load(QUrl url) override;

    QString cacheDirectory() const { return m_cacheDirectory; }
    void clearMemoryCache() { m_memory.clear(); }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The largest tile, in bytes of the reply (4 MiB by default).
    static constexpr qint64 kSizeLimit = 4LL * 1024 * 1024;
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    // Requests handed to the network manager so far (a disk-cache hit counts too; tests).
    int requestCount() const { return m_requestCount; }

private:
    struct Pending;
    QCoro::Task<QImage> download(QUrl url);

    QNetworkAccessManager *m_network;
    QString m_cacheDirectory;
    QCache<QString, QImage> m_memory;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    int m_timeoutMs = 30000;
    qint64 m_sizeLimit = kSizeLimit;
    int m_requestCount = 0;
};

// The tile source of the run; tests put a fake in its place.
class TileSource {
public:
    static ITileSource &instance();
    // Replaces the source of the run (null restores a network source).
    static void setInstance(std::unique_ptr<ITileSource> source);
};
