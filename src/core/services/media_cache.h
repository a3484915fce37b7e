#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QTemporaryDir;

// The disk cache of downloaded media (chat pictures and videos, product and company photos), kept
// between runs.
//
// Files live in one folder, each named by the SHA-256 of its address plus the address's extension when
// that is a known picture or video extension, so no name ever comes from the server. An SQLite index
// (one table, fixed statements, bound values only) records which file holds the address of which hash;
// the address itself is never stored, since its query may carry a token. Bytes go to a temporary file
// that is renamed into place only once the whole reply has arrived and its length is known whole (the
// length announced, or the last chunk), so a cut, stalled, endless or oversized download leaves nothing
// behind. When the index opens, what an interrupted run left goes, and so does
// every file of ours that the index does not know (nothing else would ever count or remove it). An index
// of an earlier version moves to hashes; when it cannot, its old table is dropped or, failing that, the
// index file is replaced, so no address text stays on disk. When no index can be opened in the folder,
// the cache still works for the run, with its index in memory and its files in a temporary folder of the
// run's own, removed at exit.
//
// Everything is bounded: a download stops as soon as its announced length or the bytes received pass
// the cap of its kind, and after each new file the least recently used entries go until the folder fits
// its budget. Every file handed out (downloaded or read from the cache) refreshes its entry and is spared
// for a minute, so a file a player has just opened is not removed under it; the latest handed out first,
// while the spared files and the one just stored take no more than the budget and one video's cap: a run
// of fast downloads never holds more than that cap over the budget.
//
// It has a network manager of its own: no cookie jar, no session header, redirects on the same origin
// only. Only http and https addresses with a host are fetched; two callers of one address share one
// download.
class MediaCache : public QObject {
    Q_OBJECT
public:
    // What is downloaded; each kind has a cap of its own.
    enum class Kind { picture, video };
    static constexpr qint64 kPictureLimit = 20LL * 1024 * 1024;
    static constexpr qint64 kVideoLimit = 300LL * 1024 * 1024;
    // The folder's budget: the files of the index together.
    static constexpr qint64 kFolderBudget = 600LL * 1024 * 1024;
    // How long a file handed out is kept whatever the budget (on the AppClock).
    static constexpr std::chrono::milliseconds kHandedOutKept{60000};

    // The cache of the run, in the user's cache folder; made on first use, removed when the application
    // ends.
    static MediaCache &instance();

    explicit MediaCache(const QString &folder, QObject *parent = nullptr);
    ~MediaCache() override;

    static bool isLoadable(const QUrl &url);
    // The SHA-256 of the address, 64 hex digits: the index's key and the stem of the file name.
    static QString hashOf(const QUrl &url);
    // The file name the address is stored under: 64 hex digits and, for a known extension, "." and it.
    static QString fileNameFor(const QUrl &url);

    // Where the files are: the folder given, or the run's own temporary folder when it has no index.
    QString folder() const { return m_folder; }
    // The index is on disk (false: the cache lasts for this run only).
    bool isPersistent() const { return m_persistent; }

    // The local file of an address already held, or the empty text. A file given is handed out (above).
    QString cachedFile(const QUrl &url);
    // The local file of an address, downloaded first when the cache does not hold it; the empty text on
    // any failure (refused address, network error, a status other than 2xx, a cut reply or one whose end
    // cannot be told from a cut, a packed body, a reply larger than the kind's cap, time-out, deadline).
    // Two callers of one address share the first caller's download.
    QCoro::Task<QString> file(QUrl url, Kind kind = Kind::picture);

    // The caller that started the address's download waits for it no more: when nobody else waits for it
    // either, the download is aborted and nothing of it is kept.
    void abandon(const QUrl &url);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    qint64 limit(Kind kind) const { return kind == Kind::video ? m_videoLimit : m_pictureLimit; }
    void setLimit(Kind kind, qint64 bytes);
    qint64 budget() const { return m_budget; }
    void setBudget(qint64 bytes) { m_budget = bytes; }
    // Bytes of the files in the index.
    qint64 storedBytes() const;
    // Downloads started so far (tests).
    int downloadCount() const { return m_downloadCount; }

signals:
    // Bytes of an address received so far; `total` is -1 while unknown.
    void progress(const QUrl &url, qint64 received, qint64 total);

private:
    struct Pending;
    enum class IndexOpening { open, failed, replace };
    bool openIndex(const QString &databaseName);
    IndexOpening tryOpenIndex(const QString &databaseName, bool mayReplace);
    bool migrateAddressIndex();
    bool dropAddressTable();
    void useRunFolder();
    void removeLeftovers();
    void removeUnknownFiles();
    void handOut(const QString &hash);
    void markHandedOut(const QString &hash);
    bool isHandedOut(const QString &hash) const;
    QSet<QString> sparedFiles(const QString &keptHash) const;
    qint64 sizeOf(const QString &hash) const;
    QString lookUp(const QString &hash) const;
    void remember(const QString &hash, const QString &fileName, qint64 size);
    void forget(const QString &hash);
    void trimToBudget(const QString &keptHash);
    QCoro::Task<QString> download(QUrl url, Kind kind);

    QString m_folder;
    QString m_connection;
    bool m_persistent = false;
    bool m_indexed = false; // an index, on disk or in memory, is open
    std::unique_ptr<QTemporaryDir> m_runFolder;
    QNetworkAccessManager *m_network;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    int m_timeoutMs = 30000;
    qint64 m_pictureLimit = kPictureLimit;
    qint64 m_videoLimit = kVideoLimit;
    qint64 m_budget = kFolderBudget;
    int m_downloadCount = 0;
    QElapsedTimer m_clock;
    struct HandedOut {
        qint64 at = 0;    // m_clock's time it was last handed out
        quint64 turn = 0; // orders hand-outs of one millisecond
    };
    QHash<QString, HandedOut> m_handedOut; // by hash
    quint64 m_handOutTurn = 0;
};
