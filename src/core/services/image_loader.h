#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class MediaCache;
class QNetworkAccessManager;

// Loads remote pictures (product, profile and company photos, chat images) for the whole run.
//
// It has a network manager of its own: no cookie jar, no Authorization or CSRF header, so nothing of the
// session reaches a media host; redirects stay on the same origin. Only http and https addresses with a
// host are fetched. Two callers of one address share one request; decoded pictures stay in a bounded
// memory cache. With a disk cache set beneath it (the run's loader has the run's MediaCache), bytes come
// from that cache, which downloads each address once and keeps it between runs. No picture is larger than
// the size limit (a longer reply is cut off and refused, a longer cached file is not read), and files are
// read and decoded on a worker, never on the interface thread. A failure (refused address, network error, a
// status other than 2xx, too large, not a picture, time-out) gives a null image and is not cached, so a
// later call tries again.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    static ImageLoader &instance();
    // The run's loader when something has asked for it already, else null (none is made).
    static ImageLoader *existing();

    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    static bool isLoadable(const QUrl &url);

    QCoro::Task<QImage> load(QUrl url);
    // A picture from a file of this machine that the user picked (an upload on its way, a photo to add): a
    // plain file of at most the size limit (no folder, device or pipe), read, decoded, turned as its camera
    // noted and, when larger, scaled down to cover `cover` (when given) on a worker. Kept in the memory
    // cache like a download, under the file's address (cached(QUrl::fromLocalFile(path))); a copy made for
    // a smaller box is read again for a larger one or the whole picture. A null image when it is none.
    QCoro::Task<QImage> loadFile(QString path, QSize cover = QSize());
    // The bytes at the address, as received, up to the size limit; empty on any failure.
    QCoro::Task<QByteArray> fetch(QUrl url);

    // A picture already in memory, or a null image.
    QImage cached(const QUrl &url) const;
    void clearCache();
    // Drops the pictures in memory that nothing else holds a copy of any more (those of pages that are
    // gone); pictures still shown stay, and the disk cache keeps every file.
    void releaseUnheldPictures();
    // A view that showed the run's pictures is being destroyed: once the current event is done (a page's
    // views go with it), the pictures nothing holds any more are dropped, in one pass however many views
    // went. The image views call it themselves; nothing that lets a page go needs to know of pictures.
    static void viewGone();

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The largest picture file, in bytes (the disk cache's picture cap by default).
    qint64 sizeLimit() const { return m_sizeLimit; }
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    // The memory cache's limit in bytes of decoded pixels (64 MiB by default).
    void setCacheLimit(qint64 bytes);
    // The decoded pixels the memory cache holds now, in bytes.
    qint64 cachedBytes() const { return qint64(m_cache.totalCost()) * 1024; }
    // Requests sent so far (tests); with a disk cache, the downloads this loader asked it for.
    int requestCount() const { return m_requestCount; }

    // Puts a disk cache beneath the loader (null: fetch straight from the network, as a new loader does).
    void setDiskCache(MediaCache *cache) { m_diskCache = cache; }
    MediaCache *diskCache() const { return m_diskCache; }

private:
    struct Pending;
    QCoro::Task<QImage> loadOnce(QUrl url);
    // One load of `key` shared by every caller that asks for it meanwhile; a picture is cached.
    QCoro::Task<QImage> shared(QString key, std::function<QCoro::Task<QImage>()> once);
    // The local file of the address in the disk cache, or the empty text.
    QCoro::Task<QString> cachedPath(QUrl url);
    QCoro::Task<QByteArray> download(QUrl url);

    QNetworkAccessManager *m_network;
    MediaCache *m_diskCache = nullptr;
    QCache<QString, QImage> m_cache;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    QHash<QString, QSize> m_fileCovers; // the box each picked photo in memory was decoded for
    int m_timeoutMs = 30000;
    qint64 m_sizeLimit;
    int m_requestCount = 0;
};
