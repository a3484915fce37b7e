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

// Loads remote pictures (product, profile and company photos, chat images) for the whole run.
//
// It has a network manager of its own: no cookie jar, no Authorization or CSRF header, so nothing of the
// session reaches a media host; redirects stay on the same origin. Only http and https addresses with a
// host are fetched. Two callers of one address share one request; decoded pictures stay in a bounded
// memory cache. A failure (refused address, network error, a status other than 2xx, not a picture,
// time-out) gives a null image and is not cached, so a later call tries again.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    static ImageLoader &instance();

    explicit ImageLoader(QObject *parent = nullptr);
    ~ImageLoader() override;

    static bool isLoadable(const QUrl &url);

    QCoro::Task<QImage> load(QUrl url);
    // The bytes at the address, as received (a video, a file to cache); empty on any failure.
    QCoro::Task<QByteArray> fetch(QUrl url);

    // A picture already in memory, or a null image.
    QImage cached(const QUrl &url) const;
    void clearCache();

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The memory cache's limit in bytes of decoded pixels (64 MiB by default).
    void setCacheLimit(qint64 bytes);
    // Requests sent so far (tests).
    int requestCount() const { return m_requestCount; }

private:
    struct Pending;
    QCoro::Task<QByteArray> download(QUrl url);

    QNetworkAccessManager *m_network;
    QCache<QString, QImage> m_cache;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    int m_timeoutMs = 30000;
    int m_requestCount = 0;
};
