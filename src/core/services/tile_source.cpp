#include "core/services/tile_source.h"

#include "core/services/net/bounded_request.h"
#include "core/services/picture_decoder.h"
#include "core/utils/co_wait_list.h"
#include "core/utils/off_thread.h"
#include "core/utils/shown_address.h"
#include "zarn_config.h"

#include <QDebug>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>

struct NetworkTileSource::Pending {
    CoWaitList waiters;
    QImage image;
};

namespace {
constexpr qint64 kMemoryCacheBytes = 48LL * 1024 * 1024;
constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
// The longest side of a tile: 256 pixels, 512 or 1024 on a dense screen.
constexpr int kLargestTile = 1024;

int costOf(const QImage &image) {
    return int(qMax<qint64>(1, image.sizeInBytes() / 1024));
}

std::unique_ptr<ITileSource> &runSource() {
    static std::unique_ptr<ITileSource> source;
    return source;
}
} // namespace

NetworkTileSource::NetworkTileSource(const QString &cacheDirectory, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_cacheDirectory(cacheDirectory.isEmpty() ? defaultCacheDirectory() : cacheDirectory) {
    m_network->setCookieJar(nullptr);
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QDir().mkpath(m_cacheDirectory);
    auto *disk = new QNetworkDiskCache(m_network);
    disk->setCacheDirectory(m_cacheDirectory);
    disk->setMaximumCacheSize(kDiskCacheBytes);
    m_network->setCache(disk);
    m_memory.setMaxCost(int(kMemoryCacheBytes / 1024));
}

NetworkTileSource::~NetworkTileSource() = default;

QString NetworkTileSource::defaultCacheDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tiles");
}

QByteArray NetworkTileSource::userAgent() {
    return QByteArrayLiteral("TileMapView (") + QByteArray(ZarnConfig::appId) + QByteArrayLiteral(")");
}

bool NetworkTileSource::isLoadable(const QUrl &url) {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QImage NetworkTileSource::cached(const QUrl &url) const {
    const QImage *image = m_memory.object(url.toString());
    return image ? *image : QImage();
}

QCoro::Task<QImage> NetworkTileSource::load(QUrl url) {
    if (!isLoadable(url))
        co_return QImage();
    const QString key = url.toString();
    if (const QImage *image = m_memory.object(key))
        co_return *image;
    if (auto it = m_pending.find(key); it != m_pending.end()) {
        std::shared_ptr<Pending> pending = *it;
        co_await pending->waiters.wait();
        co_return QImage(pending->image); // a copy: co_return of a shared lvalue would move it away
    }
    auto pending = std::make_shared<Pending>();
    m_pending.insert(key, pending);
    pending->image = co_await download(url);
    m_pending.remove(key);
    if (!pending->image.isNull())
        m_memory.insert(key, new QImage(pending->image), costOf(pending->image));
    pending->waiters.wakeAll();
    co_return QImage(pending->image);
}

QCoro::Task<QImage> NetworkTileSource::download(QUrl url) {
    // Redirects follow the manager's policy: a tile host may send a tile to another of its hosts.
    BoundedRequest request(url, m_sizeLimit);
    request.timeout(m_timeoutMs).userAgent(userAgent()).managerRedirects();
    ++m_requestCount;
    // An abort past the limit also drops what the disk cache had begun to store.
    auto sending = request.get(*m_network);
    BoundedReply reply = co_await std::move(sending);
    // The query is left out of the lines: some tile services put a key there.
    if (reply.tooLarge()) {
        qDebug().noquote() << QStringLiteral("🗺️ Tile refused, larger than ") + reply.capText() +
                                  QStringLiteral(": ") + shownAddress(url);
        co_return QImage();
    }
    if (!reply.succeeded()) {
        qDebug().noquote() << QStringLiteral("🗺️ Tile download failed (") +
                                  QString::number(reply.status()) + QStringLiteral("): ") + shownAddress(url);
        co_return QImage();
    }
    // Decoded on a worker, PNG and JPEG only, and refused unread when it is larger than a tile can be.
    QFuture<QImage> decoded = runOffThread([bytes = reply.takeBody()] {
        return PictureDecoder::decode(bytes,
                                      PictureDecoder::Rule{PictureBox(), PictureDecoder::Formats::tiles,
                                                           QSize(kLargestTile, kLargestTile)});
    });
    QImage image = co_await decoded;
    if (image.isNull())
        qDebug().noquote() << QStringLiteral("🗺️ Tile is not a picture: ") + shownAddress(url);
    co_return image;
}

ITileSource &TileSource::instance() {
    std::unique_ptr<ITileSource> &source = runSource();
    if (!source)
        source = std::make_unique<NetworkTileSource>();
    return *source;
}

void TileSource::setInstance(std::unique_ptr<ITileSource> source) {
    runSource() = std::move(source);
}
