#include "core/services/image_loader.h"

#include "core/services/net/bounded_request.h"
#include "core/services/media_cache.h"
#include "core/services/picked_file.h"
#include "core/utils/co_wait_list.h"
#include "core/utils/off_thread.h"
#include "core/utils/shown_address.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <algorithm>
#include <cmath>
#include <utility>

struct ImageLoader::Pending {
    CoWaitList waiters;
    QImage image;
};

namespace {
constexpr qint64 kDefaultCacheBytes = 64LL * 1024 * 1024;
// The cache counts in kibibytes so that large limits fit its int costs.
int costOf(const QImage &image) {
    return int(qMax<qint64>(1, image.sizeInBytes() / 1024));
}

// The file's bytes when it is a plain file no larger than `limit`; run on a worker. The opening never waits
// on a pipe or a device, also one put in the path's place after a check.
QByteArray readBounded(const QString &path, qint64 limit) {
    QFile file;
    if (!PickedFile::openPlain(path).file.openIn(file) || file.size() > limit)
        return QByteArray();
    QByteArray bytes = file.read(limit + 1);
    return bytes.size() > limit ? QByteArray() : bytes;
}

QImage decode(const QByteArray &bytes) {
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

// The size to decode a picture of `stored` pixels at: when it is larger, the smallest size whose shown
// picture (turned by `turned`) still covers `cover` (the whole picture when no cover is given). A picture
// that decoded whole would pass the decoder's allocation limit comes out at most halved as often as it
// takes to fit: a JPEG decoder reaches a smaller size by halving, and allocates the halved size first.
// An invalid size: the stored size as it is.
QSize decodedSize(QSize stored, bool turned, QSize cover) {
    if (!stored.isValid() || stored.isEmpty())
        return QSize();
    double factor = 1;
    if (cover.isValid() && !cover.isEmpty()) {
        // The box in the file's own orientation: the decoder scales before it turns.
        const QSize box = turned ? cover.transposed() : cover;
        factor = std::max(double(box.width()) / stored.width(), double(box.height()) / stored.height());
    }
    const double limit = double(QImageReader::allocationLimit()) * 1024 * 1024 / 4; // in 32-bit pixels
    const double pixels = double(stored.width()) * stored.height();
    if (limit > 0 && pixels > limit) {
        double most = 0.5;
        while (pixels * most * most > limit)
            most /= 2;
        factor = std::min(factor, most);
    }
    if (factor >= 1)
        return QSize();
    return QSize(qMax(1, qRound(stored.width() * factor)), qMax(1, qRound(stored.height() * factor)));
}

// A picked photo: decoded at the size that covers `cover` (when given; the whole picture otherwise),
// never up, and turned as its camera noted. A phone's full-size photo is decoded at the smaller size
// straight away: decoded whole, it would pass the decoder's allocation limit and come out null.
QImage decodePicked(const QByteArray &bytes, QSize cover) {
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize scaled = decodedSize(reader.size(), turned, cover);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    return reader.read();
}

// Whether a picked photo decoded for `had` serves a caller that asks for `wanted` (an invalid size is the
// whole picture).
bool serves(QSize had, QSize wanted) {
    if (!had.isValid())
        return true;
    return wanted.isValid() && had.width() >= wanted.width() && had.height() >= wanted.height();
}

ImageLoader *g_runLoader = nullptr; // the run's loader, once something has asked for it
} // namespace

ImageLoader &ImageLoader::instance() {
    static ImageLoader *loader = [] {
        auto *created = new ImageLoader;
        created->setDiskCache(&MediaCache::instance());
        g_runLoader = created;
        return created;
    }();
    return *loader;
}

ImageLoader *ImageLoader::existing() {
    return g_runLoader;
}

ImageLoader::ImageLoader(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_sizeLimit(MediaCache::kPictureLimit) {
    m_network->setCookieJar(nullptr);
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    setCacheLimit(kDefaultCacheBytes);
}

ImageLoader::~ImageLoader() = default;

bool ImageLoader::isLoadable(const QUrl &url) {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void ImageLoader::setCacheLimit(qint64 bytes) {
    m_cache.setMaxCost(int(qMax<qint64>(1, bytes / 1024)));
}

QImage ImageLoader::cached(const QUrl &url) const {
    const QImage *image = m_cache.object(url.toString());
    return image ? *image : QImage();
}

void ImageLoader::clearCache() {
    m_cache.clear();
}

void ImageLoader::releaseUnheldPictures() {
    const QList<QString> keys = m_cache.keys();
    for (const QString &key : keys) {
        const QImage *image = m_cache.object(key);
        if (image && image->isDetached()) // the cache's copy is the only one
            m_cache.remove(key);
    }
}

void ImageLoader::viewGone() {
    // A run that has shown no picture yet has no loader to empty: none is made for this.
    static bool queued = false;
    if (!g_runLoader || queued)
        return;
    queued = true;
    QMetaObject::invokeMethod(
        g_runLoader,
        [] {
            queued = false;
            g_runLoader->releaseUnheldPictures();
        },
        Qt::QueuedConnection);
}

QCoro::Task<QImage> ImageLoader::load(QUrl url) {
    if (!isLoadable(url))
        co_return QImage();
    // Named before the wait: a temporary inside a co_await expression is not safe with this compiler.
    QCoro::Task<QImage> loaded = shared(url.toString(), [this, url] { return loadOnce(url); });
    co_return co_await std::move(loaded);
}

QCoro::Task<QImage> ImageLoader::loadFile(QString path, QSize cover) {
    if (path.isEmpty())
        co_return QImage();
    const QString key = QUrl::fromLocalFile(path).toString();
    // A copy decoded for a smaller box does not serve a larger one: it is read again, and the larger copy
    // replaces it. A load still running for a smaller box is waited for first.
    for (int round = 0; round < 2; ++round) {
        if (m_cache.contains(key) && !serves(m_fileCovers.value(key), cover))
            m_cache.remove(key);
        std::function<QCoro::Task<QImage>()> readFile = [this, key, path, cover,
                                                         limit = m_sizeLimit]() -> QCoro::Task<QImage> {
            QFuture<QImage> decoded =
                runOffThread([path, cover, limit] { return decodePicked(readBounded(path, limit), cover); });
            QImage image = co_await decoded;
            if (image.isNull())
                qDebug().noquote() << "🖼️ A picked file that is no picture (or too large) was not shown";
            else
                m_fileCovers.insert(key, cover);
            co_return image;
        };
        QCoro::Task<QImage> loaded = shared(key, std::move(readFile));
        QImage image = co_await std::move(loaded);
        if (image.isNull() || serves(m_fileCovers.value(key), cover))
            co_return image;
    }
    co_return QImage();
}

QCoro::Task<QImage> ImageLoader::shared(QString key, std::function<QCoro::Task<QImage>()> once) {
    if (const QImage *image = m_cache.object(key))
        co_return *image;
    if (auto it = m_pending.find(key); it != m_pending.end()) {
        std::shared_ptr<Pending> pending = *it;
        co_await pending->waiters.wait();
        co_return QImage(pending->image); // a copy: co_return of a shared lvalue would move it away
    }
    auto pending = std::make_shared<Pending>();
    m_pending.insert(key, pending);
    pending->image = co_await once();
    m_pending.remove(key);
    if (!pending->image.isNull())
        m_cache.insert(key, new QImage(pending->image), costOf(pending->image));
    pending->waiters.wakeAll();
    co_return QImage(pending->image);
}

QCoro::Task<QImage> ImageLoader::loadOnce(QUrl url) {
    QImage image;
    if (m_diskCache) {
        const QString path = co_await cachedPath(url);
        if (path.isEmpty())
            co_return QImage();
        // Named before the wait: a temporary inside a co_await expression is not safe with this compiler.
        QFuture<QImage> decoded =
            runOffThread([path, limit = m_sizeLimit] { return decode(readBounded(path, limit)); });
        image = co_await decoded;
    } else {
        const QByteArray bytes = co_await download(url);
        if (bytes.isEmpty())
            co_return QImage();
        QFuture<QImage> decoded = runOffThread([bytes] { return decode(bytes); });
        image = co_await decoded;
    }
    if (image.isNull())
        qDebug().noquote() << QStringLiteral("🖼️ Not a picture: ") + shownAddress(url);
    co_return image;
}

QCoro::Task<QByteArray> ImageLoader::fetch(QUrl url) {
    if (!isLoadable(url))
        co_return QByteArray();
    if (!m_diskCache)
        co_return co_await download(url);
    const QString path = co_await cachedPath(url);
    if (path.isEmpty())
        co_return QByteArray();
    QFuture<QByteArray> read = runOffThread([path, limit = m_sizeLimit] { return readBounded(path, limit); });
    co_return co_await read;
}

QCoro::Task<QString> ImageLoader::cachedPath(QUrl url) {
    if (m_diskCache->cachedFile(url).isEmpty())
        ++m_requestCount;
    co_return co_await m_diskCache->file(url, MediaCache::Kind::picture);
}

QCoro::Task<QByteArray> ImageLoader::download(QUrl url) {
    BoundedRequest request(url, m_sizeLimit);
    request.timeout(m_timeoutMs);
    ++m_requestCount;
    auto sending = request.get(*m_network);
    BoundedReply reply = co_await std::move(sending);
    if (reply.tooLarge()) {
        qDebug().noquote() << QStringLiteral("🖼️ Media download refused, larger than ") +
                                  reply.capText() + QStringLiteral(": ") + shownAddress(url);
        co_return QByteArray();
    }
    if (!reply.succeeded()) {
        qDebug().noquote() << QStringLiteral("🖼️ Media download failed (") +
                                  QString::number(reply.status()) + QStringLiteral("): ") + shownAddress(url);
        co_return QByteArray();
    }
    co_return reply.takeBody();
}
