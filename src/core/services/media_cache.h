#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QTemporaryDir;

// The disk cache of downloaded media (chat pictures and videos, product and company photos), kept
// between runs.
//
// Files live in one folder, each named by the SHA-256 of its address plus the address's extension when
// that is a known picture or video extension, so no name ever comes from the server. An SQLite index
// (one table, fixed statements, bound values only) records which address is held in which file. Bytes go
// to a temporary file that is renamed into place only once the whole reply has arrived, so a cut or
// stalled download leaves nothing behind. When the index cannot be opened, the cache still works for the
// run, with its index in memory.
//
// It has a network manager of its own: no cookie jar, no session header, redirects on the same origin
// only. Only http and https addresses with a host are fetched; two callers of one address share one
// download.
class MediaCache : public QObject {
    Q_OBJECT
public:
    // The cache of the run, in the user's cache folder.
    static MediaCache &instance();

    explicit MediaCache(const QString &folder, QObject *parent = nullptr);
    ~MediaCache() override;

    static bool isLoadable(const QUrl &url);
    // The file name the address is stored under: 64 hex digits and, for a known extension, "." and it.
    static QString fileNameFor(const QUrl &url);

    QString folder() const { return m_folder; }
    // The index is on disk (false: the cache lasts for this run only).
    bool isPersistent() const { return m_persistent; }

    // The local file of an address already held, or the empty text.
    QString cachedFile(const QUrl &url);
    // The local file of an address, downloaded first when the cache does not hold it; the empty text on
    // any failure (refused address, network error, a status other than 2xx, a cut reply, time-out).
    QCoro::Task<QString> file(QUrl url);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Downloads started so far (tests).
    int downloadCount() const { return m_downloadCount; }

signals:
    // Bytes of an address received so far; `total` is -1 while unknown.
    void progress(const QUrl &url, qint64 received, qint64 total);

private:
    struct Pending;
    bool openIndex();
    QString lookUp(const QString &key);
    void remember(const QString &key, const QString &fileName, qint64 size);
    void forget(const QString &key);
    QCoro::Task<QString> download(QUrl url);

    QString m_folder;
    QString m_connection;
    bool m_persistent = false;
    std::unique_ptr<QTemporaryDir> m_runFolder;
    QHash<QString, QString> m_runIndex; // address -> file name, when the index is not on disk
    QNetworkAccessManager *m_network;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    int m_timeoutMs = 30000;
    int m_downloadCount = 0;
};
