#pragma once

#include "core/services/picture_decoder.h"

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
// host are fetched. With a disk cache set beneath it (the run's loader has the run's MediaCache), bytes come
// from that cache, which downloads each address once and keeps it between runs. No picture file is larger
// than the size limit (a longer reply is cut off and refused, a longer cached file is not read).
//
// Every picture is decoded by the one rule of PictureDecoder, on a worker: only from the raster formats
// the console uses, at the size that serves the box its caller shows it in (PictureBox, in device pixels).
// Decoded pictures stay in a memory cache keyed by address and box, bounded in decoded bytes, so two views
// of one picture at different sizes never evict each other. A picture for a box is never larger than the
// box, so it fits; one larger than the cache (only a whole picture, decoded without a box, can be) is
// handed to every caller waiting for it all the same, and only not kept. Callers of one address share its request, and
// callers of one address and box share its decoding. A caller that stops waiting (LoadCancel) lets its
// request go: once no caller waits for the address, the request is aborted. A failure (refused address,
// network error, a status other than 2xx, too large, not a picture the rule takes, time-out, aborted) gives
// a null image and is not cached, so a later call tries again.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    // Handed to load() by a caller that may stop waiting before its picture comes (a view that leaves
    // sight or goes). After cancel() the caller waits no more: once no other caller waits for the
    // address, its request is aborted, what arrived of it is dropped and nothing is kept.
    class LoadCancel {
    public:
        void cancel();
        bool isCanceled() const { return m_canceled; }

    private:
        friend class ImageLoader;
        bool m_canceled = false;
        std::function<void()> m_onCancel;
    };

    static ImageLoader &instance();
    // The run's loader when something has asked for it already, else null (none is made).
    static ImageLoader *existing();

    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    static bool isLoadable(const QUrl &url);

    // The picture at the address, decoded for `box`.
    QCoro::Task<QImage> load(QUrl url, PictureBox box, std::shared_ptr<LoadCancel> cancel = {});
    // A picture from a file of this machine that the user picked (an upload on its way, a photo to add): a
    // plain file of at most the size limit (no folder, device or pipe), read and decoded for `box` on a
    // worker. Kept in the memory cache like a download, under the file's address
    // (cached(QUrl::fromLocalFile(path), box)). A null image when it is none.
    QCoro::Task<QImage> loadFile(QString path, PictureBox box);
    // The bytes at the address, as received, up to the size limit; empty on any failure.
    QCoro::Task<QByteArray> fetch(QUrl url);

    // The picture decoded for `box` when it is in memory, or a null image.
    QImage cached(const QUrl &url, const PictureBox &box) const;
    // The largest copy of the address's picture in memory, whatever its box, or a null image.
    QImage largestCached(const QUrl &url) const;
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
    // Requests aborted so far because no caller waited for them any more (tests).
    int abortCount() const { return m_abortCount; }

    // Puts a disk cache beneath the loader (null: fetch straight from the network, as a new loader does).
    void setDiskCache(MediaCache *cache) { m_diskCache = cache; }
    MediaCache *diskCache() const { return m_diskCache; }

private:
    struct Pending;
    struct Fetched {
        QString path;     // with a disk cache: its file of the address
        QByteArray bytes; // without: the bytes received
    };
    struct Fetch;
    struct Interest;
    QCoro::Task<QImage> loadOnce(QUrl url, PictureBox box);
    // One load of `key` shared by every caller that asks for it meanwhile; a picture is cached.
    QCoro::Task<QImage> shared(QString key, std::function<QCoro::Task<QImage>()> once);
    // The address's bytes or cached file, fetched once for all its callers meanwhile, whatever their box.
    QCoro::Task<Fetched> fetchShared(QUrl url);
    // The local file of the address in the disk cache, or the empty text.
    QCoro::Task<QString> cachedPath(QUrl url);
    QCoro::Task<QByteArray> download(QUrl url);
    // One caller of the address waits no more; the last one that let go aborts its request.
    void release(const QString &address, bool abort);
    void abortRequest(const QString &address);

    QNetworkAccessManager *m_network;
    MediaCache *m_diskCache = nullptr;
    QCache<QString, QImage> m_cache;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    QHash<QString, std::shared_ptr<Fetch>> m_fetches; // by address
    struct Waiting {
        QUrl url;
        int callers = 0;
    };
    QHash<QString, Waiting> m_waiting; // by address: callers of load() whose picture has not come
    int m_timeoutMs = 30000;
    qint64 m_sizeLimit;
    int m_requestCount = 0;
    int m_abortCount = 0;
};
