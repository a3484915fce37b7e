/*
 * Fetches remote or picked pictures once, decodes them off the interface thread, and keeps them in
 * memory. A call flows load → shared → loadOnce → fetchShared → cachedPath or download, then
 * decoding on a worker. Three maps share the work between concurrent callers: m_pending joins
 * decodes by key (address plus box), m_fetches joins fetches by address, and m_waiting counts the
 * load callers still waiting per address. A LoadCancel triggers its Interest, which calls release.
 * Once the count for an address reaches zero, release queues abortRequest. viewGone queues one
 * pass of releaseUnheldPictures over the memory cache.
 */
#include "core/services/image_loader.h"

#include "core/services/net/bounded_request.h"
#include "core/services/media_cache.h"
#include "core/services/picked_file.h"
#include "core/utils/co_wait_list.h"
#include "core/utils/off_thread.h"
#include "core/utils/shown_address.h"

#include <QDebug>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <utility>

// One decode in flight for a key. Its waiters are woken only after `image` is set, and a null
// image there means failure.
struct ImageLoader::Pending {
    CoWaitList waiters;
    QImage image;
};

struct ImageLoader::Fetch {
    // Kept so abortRequest can tell the disk cache or the network which request to stop.
    QUrl url;
    CoWaitList waiters;
    Fetched result;
};

// One caller's wait for an address, counted from its call until its picture comes or it lets go.
struct ImageLoader::Interest {
    // The loader may be destroyed before a late cancel() fires; the QPointer then skips the call.
    QPointer<ImageLoader> loader;
    QString address;
    // Makes release run at most once per caller, whether through cancel() or after the picture
    // arrives.
    bool held = true;

    void release(bool abort) {
        if (!held)
            return;
        held = false;
        if (loader)
            loader->release(address, abort);
    }
};

namespace {
constexpr qint64 kDefaultCacheBytes = 64LL * 1024 * 1024;
// The cache counts in kibibytes so that large limits fit its int costs.
int costOf(const QImage &image) {
    // For example, a 1000×1000 ARGB32 image is 4,000,000 bytes and costs 3906 KiB. Anything under
    // 1 KiB still costs 1, so no picture is free.
    return int(qMax<qint64>(1, image.sizeInBytes() / 1024));
}

// The memory cache's key: the address, then the box the picture was decoded for.
QString keyPrefix(const QUrl &url) {
    // The newline ends the address, so in largestCached the prefix of one address does not match a
    // longer address that begins with it.
    return url.toString() + u'\n';
}
QString keyOf(const QUrl &url, const PictureBox &box) {
    QString key = keyPrefix(url);
    // For example, a 200×100 cover box gives "<address>\n200x100c". An invalid size, meaning the
    // whole picture, adds nothing after the newline.
    if (box.size.isValid())
        key += QString::number(box.size.width()) + u'x' + QString::number(box.size.height()) +
               (box.fit == PictureBox::Fit::cover ? u'c' : u'i');
    return key;
}

// The file's bytes when it is a plain file no larger than `limit`; run on a worker. The opening never waits
// on a pipe or a device, also one put in the path's place after a check.
QByteArray readBounded(const QString &path, qint64 limit) {
    QFile file;
    if (!PickedFile::openPlain(path).file.openIn(file) || file.size() > limit)
        return QByteArray();
    // Reads one byte past the limit, so a file that grew after the size check is caught and
    // refused.
    QByteArray bytes = file.read(limit + 1);
    return bytes.size() > limit ? QByteArray() : bytes;
}

QImage decodePicture(const QByteArray &bytes, const PictureBox &box) {
    return PictureDecoder::decode(bytes,
                                  PictureDecoder::Rule{box, PictureDecoder::Formats::pictures, QSize()});
}

ImageLoader *g_runLoader = nullptr; // the run's loader, once something has asked for it
} // namespace

void ImageLoader::LoadCancel::cancel() {
    if (m_canceled)
        return;
    m_canceled = true;
    // The callback is cleared before it runs, so it fires at most once even if it leads back into
    // cancel().
    if (std::function<void()> onCancel = std::exchange(m_onCancel, nullptr))
        onCancel();
}

ImageLoader &ImageLoader::instance() {
    // Created once, with no parent, and never deleted; it lives for the whole run.
    static ImageLoader *loader = [] {
        auto *created = new ImageLoader;
        created->setDiskCache(&MediaCache::instance());
        // Recorded so that existing() and viewGone() can reach the loader without creating it.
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
    // Without a cookie jar, no session cookie is sent to media hosts.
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
    // Converts bytes to KiB, matching costOf, with a floor of 1 so the limit is never zero.
    m_cache.setMaxCost(int(qMax<qint64>(1, bytes / 1024)));
}

QImage ImageLoader::cached(const QUrl &url, const PictureBox &box) const {
    const QImage *image = m_cache.object(keyOf(url, box));
    return image ? *image : QImage();
}

QImage ImageLoader::largestCached(const QUrl &url) const {
    const QString prefix = keyPrefix(url);
    QImage largest;
    const QList<QString> keys = m_cache.keys();
    for (const QString &key : keys) {
        if (!key.startsWith(prefix))
            continue;
        const QImage *image = m_cache.object(key);
        // Compares pixel counts as qint64 so large sizes cannot overflow an int. A null `largest`
        // counts as 0, so the first match always wins.
        if (image && qint64(image->width()) * image->height() > qint64(largest.width()) * largest.height())
            largest = *image;
    }
    return largest;
}

void ImageLoader::clearCache() {
    m_cache.clear();
}

void ImageLoader::releaseUnheldPictures() {
    const QList<QString> keys = m_cache.keys();
    for (const QString &key : keys) {
        const QImage *image = m_cache.object(key);
        // Removing the entry deletes the cache's QImage, which frees the pixels only when no shown
        // copy shares them.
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

QCoro::Task<QImage> ImageLoader::load(QUrl url, PictureBox box, std::shared_ptr<LoadCancel> cancel) {
    // A caller cancelled before the start gets a null image and is never counted in m_waiting.
    if (!isLoadable(url) || (cancel && cancel->isCanceled()))
        co_return QImage();
    const QString key = keyOf(url, box);
    // A memory hit returns before any waiting bookkeeping, so it needs no release.
    if (const QImage *image = m_cache.object(key))
        co_return *image;
    const QString address = url.toString();
    // operator[] creates the entry on the first caller; release removes it when the count drops
    // back to zero.
    Waiting &waiting = m_waiting[address];
    waiting.url = url;
    ++waiting.callers;
    auto interest = std::make_shared<Interest>(Interest{QPointer<ImageLoader>(this), address});
    if (cancel)
        cancel->m_onCancel = [interest] { interest->release(true); };
    // Named before the wait: a temporary inside a co_await expression is not safe with this compiler.
    QCoro::Task<QImage> loaded = shared(key, [this, url, box] { return loadOnce(url, box); });
    QImage image = co_await std::move(loaded);
    // After completion a late cancel() does nothing; the interest is released just below without
    // an abort.
    if (cancel)
        cancel->m_onCancel = nullptr;
    interest->release(false);
    co_return image;
}

QCoro::Task<QImage> ImageLoader::loadFile(QString path, PictureBox box) {
    if (path.isEmpty())
        co_return QImage();
    std::function<QCoro::Task<QImage>()> readFile = [path, box,
                                                     limit = m_sizeLimit]() -> QCoro::Task<QImage> {
        // The size limit is captured when the call is made, so a later setSizeLimit does not
        // affect a read already on its way.
        QFuture<QImage> decoded =
            runOffThread([path, box, limit] { return decodePicture(readBounded(path, limit), box); });
        QImage image = co_await decoded;
        if (image.isNull())
            qDebug().noquote() << "🖼️ A picked file that is no picture (or too large) was not shown";
        co_return image;
    };
    // Keyed by the file URL, which is how cached(QUrl::fromLocalFile(path), box) finds it.
    QCoro::Task<QImage> loaded = shared(keyOf(QUrl::fromLocalFile(path), box), std::move(readFile));
    co_return co_await std::move(loaded);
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
    // Registered before the first suspension, so callers of the same key that arrive meanwhile
    // join this load.
    m_pending.insert(key, pending);
    pending->image = co_await once();
    // Removed before caching and waking. A failure is therefore not remembered, and the next call
    // starts over.
    m_pending.remove(key);
    if (!pending->image.isNull())
        m_cache.insert(key, new QImage(pending->image), costOf(pending->image));
    pending->waiters.wakeAll();
    co_return QImage(pending->image);
}

QCoro::Task<QImage> ImageLoader::loadOnce(QUrl url, PictureBox box) {
    QCoro::Task<Fetched> fetching = fetchShared(url);
    const Fetched fetched = co_await std::move(fetching);
    QImage image;
    if (!fetched.path.isEmpty()) {
        const QString path = fetched.path;
        QFuture<QImage> decoded = runOffThread(
            [path, box, limit = m_sizeLimit] { return decodePicture(readBounded(path, limit), box); });
        image = co_await decoded;
    } else if (!fetched.bytes.isEmpty()) {
        const QByteArray bytes = fetched.bytes;
        QFuture<QImage> decoded = runOffThread([bytes, box] { return decodePicture(bytes, box); });
        image = co_await decoded;
    } else {
        // Nothing came back, because the fetch failed or was aborted, so there is nothing to
        // decode.
        co_return QImage();
    }
    if (image.isNull())
        qDebug().noquote() << QStringLiteral("🖼️ Not a picture the console shows: ") + shownAddress(url);
    co_return image;
}

QCoro::Task<ImageLoader::Fetched> ImageLoader::fetchShared(QUrl url) {
    const QString address = url.toString();
    if (auto it = m_fetches.find(address); it != m_fetches.end()) {
        std::shared_ptr<Fetch> fetch = *it;
        co_await fetch->waiters.wait();
        co_return Fetched(fetch->result); // a copy, as in shared()
    }
    auto fetch = std::make_shared<Fetch>();
    fetch->url = url;
    // Registered before the first suspension, so loads of the same address with other boxes share
    // this fetch.
    m_fetches.insert(address, fetch);
    if (m_diskCache) {
        // With a disk cache, only the file path travels; it is read, within the limit, by whoever
        // decodes.
        fetch->result.path = co_await cachedPath(url);
    } else {
        fetch->result.bytes = co_await download(url);
    }
    // Removed before waking, as in shared(), so a failed fetch is retried by the next caller.
    m_fetches.remove(address);
    fetch->waiters.wakeAll();
    co_return Fetched(fetch->result);
}

void ImageLoader::release(const QString &address, bool abort) {
    auto it = m_waiting.find(address);
    // Other callers still wait for this address, so its request goes on.
    if (it == m_waiting.end() || --it->callers > 0)
        return;
    m_waiting.erase(it);
    // No abort when the picture simply arrived, or when the fetch has already ended.
    if (!abort || !m_fetches.contains(address))
        return;
    // On the next turn: the abort ends the request at once, and its end must not run inside the caller
    // that let go.
    QMetaObject::invokeMethod(
        this, [this, address] { abortRequest(address); }, Qt::QueuedConnection);
}

void ImageLoader::abortRequest(const QString &address) {
    const std::shared_ptr<Fetch> fetch = m_fetches.value(address);
    // Rechecked because, between the queueing and this turn, the fetch may have ended or a new
    // load() may have registered.
    if (!fetch || m_waiting.contains(address))
        return; // already over, or asked for again meanwhile
    ++m_abortCount;
    const QUrl url = fetch->url;
    if (m_diskCache) {
        // With a disk cache the download belongs to MediaCache, so it is asked to give the address
        // up instead of aborting a reply here.
        m_diskCache->abandon(url);
        return;
    }
    BoundedRequest::abortRunning(*m_network, url);
}

QCoro::Task<QByteArray> ImageLoader::fetch(QUrl url) {
    if (!isLoadable(url))
        co_return QByteArray();
    QCoro::Task<Fetched> fetching = fetchShared(url);
    const Fetched fetched = co_await std::move(fetching);
    // Without a disk cache the bytes arrive already bounded by download().
    if (fetched.path.isEmpty())
        co_return fetched.bytes;
    const QString path = fetched.path;
    QFuture<QByteArray> read = runOffThread([path, limit = m_sizeLimit] { return readBounded(path, limit); });
    co_return co_await read;
}

QCoro::Task<QString> ImageLoader::cachedPath(QUrl url) {
    // Counted only when the file is not on disk yet, that is, when a download will be asked for.
    if (m_diskCache->cachedFile(url).isEmpty())
        ++m_requestCount;
    co_return co_await m_diskCache->file(url, MediaCache::Kind::picture);
}

QCoro::Task<QByteArray> ImageLoader::download(QUrl url) {
    // The size limit is passed to the request, so a longer body is refused rather than buffered
    // whole.
    BoundedRequest request(url, m_sizeLimit);
    request.timeout(m_timeoutMs);
    ++m_requestCount;
    auto sending = request.get(*m_network);
    BoundedReply reply = co_await std::move(sending);
    // Checked before success, so an oversized reply is logged as too large and not as a failed
    // status.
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
