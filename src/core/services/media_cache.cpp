#include "core/services/media_cache.h"

#include "core/services/net/bounded_request.h"
#include "core/utils/app_clock.h"
#include "core/utils/co_wait_list.h"
#include "core/utils/shown_address.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

struct MediaCache::Pending {
    CoWaitList waiters;
    QString path;
};

namespace {
const QStringList kKnownExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("mp4"),
                                   QStringLiteral("mov"), QStringLiteral("avi"),  QStringLiteral("mkv")};
const QString kIndexName = QStringLiteral("index.sqlite");

QString keyOf(const QUrl &url) {
    return url.toString(QUrl::FullyEncoded);
}

QString hashOfKey(const QString &key) {
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A name this cache makes: the hash, then a known extension or nothing.
bool isOwnFileName(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}(?:\\.([a-z0-9]+))?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() && (match.captured(1).isEmpty() || kKnownExtensions.contains(match.captured(1)));
}

MediaCache *s_instance = nullptr; // the run's cache, made on first use
} // namespace

MediaCache &MediaCache::instance() {
    if (!s_instance) {
        s_instance = new MediaCache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                    QStringLiteral("/media"));
        // Gone with the application, so a folder of the run's own goes with it.
        qAddPostRoutine([] {
            delete s_instance;
            s_instance = nullptr;
        });
    }
    return *s_instance;
}

MediaCache::MediaCache(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_connection(QStringLiteral("media_cache_") + QString::number(quintptr(this), 16))
    , m_network(new QNetworkAccessManager(this)) {
    m_network->setCookieJar(nullptr);
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_clock.start();
    if (!QDir().mkpath(m_folder)) {
        qWarning().noquote() << QStringLiteral(
            "🗂️ Media cache folder unavailable, caching for this run only");
        useRunFolder();
    } else {
        removeLeftovers();
        m_persistent = openIndex(QDir(m_folder).filePath(kIndexName));
        m_indexed = m_persistent;
        if (m_persistent) {
            removeUnknownFiles();
        } else {
            // Files kept here without a lasting index would never be counted or removed again.
            qWarning().noquote() << QStringLiteral(
                "🗂️ Media cache index unavailable, caching for this run only");
            useRunFolder();
        }
    }
    if (!m_persistent && !m_folder.isEmpty())
        m_indexed = openIndex(QStringLiteral(":memory:"));
}

// A temporary folder of the run's own, removed with the cache; no caching at all when there is none.
void MediaCache::useRunFolder() {
    m_runFolder = std::make_unique<QTemporaryDir>();
    if (m_runFolder->isValid()) {
        m_folder = m_runFolder->path();
    } else {
        m_runFolder.reset();
        m_folder.clear();
        qWarning().noquote() << QStringLiteral("🗂️ Media cache has no folder, nothing is cached");
    }
}

MediaCache::~MediaCache() {
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

namespace {
// Removes an index file and the journal files SQLite keeps beside it; true when none is left.
bool removeIndexFiles(const QString &path) {
    bool removed = true;
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QFileInfo file(path + suffix);
        if (file.exists() && (!file.isFile() || !QFile::remove(file.filePath())))
            removed = false;
    }
    return removed;
}
} // namespace

// Opens the index; one that is not a database, or whose earlier table can neither move nor go, is
// replaced by a new one.
bool MediaCache::openIndex(const QString &databaseName) {
    for (const bool mayReplace : {true, false}) {
        const IndexOpening opened = tryOpenIndex(databaseName, mayReplace);
        if (opened != IndexOpening::replace)
            return opened == IndexOpening::open;
        // The old table (addresses, queries and all) must not stay behind: the file goes.
        if (!removeIndexFiles(databaseName)) {
            qWarning().noquote() << QStringLiteral("🗂️ Media cache cannot remove its index");
            return false;
        }
    }
    return false;
}

MediaCache::IndexOpening MediaCache::tryOpenIndex(const QString &databaseName, bool mayReplace) {
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(databaseName);
    if (!db.open())
        return IndexOpening::failed;
    mayReplace = mayReplace && databaseName != QLatin1String(":memory:");
    QSqlQuery create(db);
    if (!create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS media_files ("
                                    "url_hash TEXT PRIMARY KEY NOT NULL, "
                                    "file_name TEXT NOT NULL, "
                                    "byte_size INTEGER NOT NULL, "
                                    "stored_at INTEGER NOT NULL)"))) {
        // SQLITE_CORRUPT (11) and SQLITE_NOTADB (26): nothing in it can be read, so nothing is lost.
        const QString code = create.lastError().nativeErrorCode();
        create.finish();
        db.close();
        if (!mayReplace || (code != QLatin1String("11") && code != QLatin1String("26")))
            return IndexOpening::failed;
        qWarning().noquote() << QStringLiteral("🗂️ Media cache index unreadable, starting a new one");
        return IndexOpening::replace;
    }
    create.finish();
    if (migrateAddressIndex())
        return IndexOpening::open;
    qWarning().noquote() << QStringLiteral(
        "🗂️ Media cache index of an earlier version cannot be moved, its entries are dropped");
    if (dropAddressTable())
        return IndexOpening::open;
    db.close();
    return mayReplace ? IndexOpening::replace : IndexOpening::failed;
}

// Earlier versions keyed the index by the address itself. Its entries move to their hashes, then the old
// table goes and the file is compacted, so no address text stays behind in free pages.
bool MediaCache::migrateAddressIndex() {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.tables().contains(QStringLiteral("cached_objects")))
        return true;
    if (!db.transaction())
        return false;
    QSqlQuery old(db);
    old.setForwardOnly(true);
    if (!old.exec(QStringLiteral("SELECT url, file_name, byte_size, stored_at FROM cached_objects"))) {
        db.rollback();
        return false;
    }
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT OR REPLACE INTO media_files (url_hash, file_name, byte_size, stored_at) "
                       "VALUES (?, ?, ?, ?)"));
    while (old.next()) {
        insert.addBindValue(hashOfKey(old.value(0).toString()));
        insert.addBindValue(old.value(1).toString());
        insert.addBindValue(old.value(2).toLongLong());
        insert.addBindValue(old.value(3).toLongLong());
        if (!insert.exec()) {
            db.rollback();
            return false;
        }
    }
    old.finish();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA secure_delete = ON")); // freed pages are zeroed
    QSqlQuery drop(db);
    if (!drop.exec(QStringLiteral("DROP TABLE cached_objects")) || !db.commit()) {
        db.rollback();
        return false;
    }
    QSqlQuery(db).exec(QStringLiteral("VACUUM"));
    return true;
}

// The earlier table goes without its entries (their files, unknown to the index now, go after it).
bool MediaCache::dropAddressTable() {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery(db).exec(QStringLiteral("PRAGMA secure_delete = ON"));
    QSqlQuery drop(db);
    if (!drop.exec(QStringLiteral("DROP TABLE IF EXISTS cached_objects")))
        return false;
    drop.finish();
    QSqlQuery(db).exec(QStringLiteral("VACUUM"));
    return !db.tables().contains(QStringLiteral("cached_objects"));
}

// Temporary files of a download that a run did not finish (and anything else that is not ours).
void MediaCache::removeLeftovers() {
    QDir dir(m_folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (isOwnFileName(name) || name.startsWith(kIndexName))
            continue;
        if (!dir.remove(name))
            qWarning().noquote() << QStringLiteral("🗂️ Media cache cannot remove a stale file");
    }
}

// Files of our own naming that no entry names, and entries whose file is gone.
void MediaCache::removeUnknownFiles() {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery entries(db);
    entries.setForwardOnly(true);
    if (!entries.exec(QStringLiteral("SELECT url_hash, file_name FROM media_files")))
        return;
    const QDir dir(m_folder);
    QSet<QString> known;
    QStringList missing;
    while (entries.next()) {
        const QString fileName = entries.value(1).toString();
        known.insert(fileName);
        if (!QFileInfo(dir.filePath(fileName)).isFile())
            missing.append(entries.value(0).toString());
    }
    entries.finish();
    for (const QString &hash : std::as_const(missing))
        forget(hash);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (isOwnFileName(name) && !known.contains(name) && !QFile::remove(dir.filePath(name)))
            qWarning().noquote() << QStringLiteral(
                "🗂️ Media cache cannot remove a file it does not know");
    }
}

// Refreshes the entry (least recently used goes first) at most once a minute, and keeps the file for
// the minute.
void MediaCache::handOut(const QString &hash) {
    if (!isHandedOut(hash) && m_indexed) {
        // A new row: rowid orders the entries of one second.
        QSqlQuery touch(QSqlDatabase::database(m_connection, false));
        touch.prepare(
            QStringLiteral("INSERT OR REPLACE INTO media_files (url_hash, file_name, byte_size, stored_at) "
                           "SELECT url_hash, file_name, byte_size, ? FROM media_files WHERE url_hash = ?"));
        touch.addBindValue(QDateTime::currentSecsSinceEpoch());
        touch.addBindValue(hash);
        if (!touch.exec())
            qWarning().noquote() << QStringLiteral("🗂️ Media cache index write failed: ") +
                                        touch.lastError().text();
    }
    markHandedOut(hash);
}

void MediaCache::markHandedOut(const QString &hash) {
    m_handedOut.insert(hash, HandedOut{m_clock.elapsed(), ++m_handOutTurn});
}

bool MediaCache::isHandedOut(const QString &hash) const {
    const auto it = m_handedOut.constFind(hash);
    return it != m_handedOut.cend() && m_clock.elapsed() - it->at < AppClock::ms(kHandedOutKept);
}

// The files handed out within their minute that a trim spares: the latest handed out first, while they
// and the file just stored take no more than the budget and one video's cap together.
QSet<QString> MediaCache::sparedFiles(const QString &keptHash) const {
    QList<std::pair<quint64, QString>> latest; // turn, hash
    for (auto it = m_handedOut.cbegin(); it != m_handedOut.cend(); ++it) {
        if (it.key() != keptHash)
            latest.append({it->turn, it.key()});
    }
    std::sort(latest.begin(), latest.end(), std::greater<>());
    qint64 room = m_budget + m_videoLimit - sizeOf(keptHash);
    QSet<QString> spared;
    for (const auto &[turn, hash] : std::as_const(latest)) {
        const qint64 size = sizeOf(hash);
        if (size > room)
            break;
        room -= size;
        spared.insert(hash);
    }
    return spared;
}

qint64 MediaCache::sizeOf(const QString &hash) const {
    if (!m_indexed)
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT byte_size FROM media_files WHERE url_hash = ?"));
    query.addBindValue(hash);
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

bool MediaCache::isLoadable(const QUrl &url) {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString MediaCache::hashOf(const QUrl &url) {
    return hashOfKey(keyOf(url));
}

QString MediaCache::fileNameFor(const QUrl &url) {
    const QString hash = hashOf(url);
    const QString last = url.path().section(QLatin1Char('/'), -1);
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return hash;
    const QString extension = last.mid(dot + 1).toLower();
    return kKnownExtensions.contains(extension) ? hash + QLatin1Char('.') + extension : hash;
}

void MediaCache::setLimit(Kind kind, qint64 bytes) {
    (kind == Kind::video ? m_videoLimit : m_pictureLimit) = bytes;
}

QString MediaCache::lookUp(const QString &hash) const {
    if (!m_indexed)
        return QString();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT file_name FROM media_files WHERE url_hash = ?"));
    query.addBindValue(hash);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

void MediaCache::remember(const QString &hash, const QString &fileName, qint64 size) {
    if (!m_indexed)
        return;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO media_files (url_hash, file_name, byte_size, stored_at) "
                       "VALUES (?, ?, ?, ?)"));
    query.addBindValue(hash);
    query.addBindValue(fileName);
    query.addBindValue(size);
    query.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!query.exec())
        qWarning().noquote() << QStringLiteral("🗂️ Media cache index write failed: ") +
                                    query.lastError().text();
}

void MediaCache::forget(const QString &hash) {
    if (!m_indexed)
        return;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM media_files WHERE url_hash = ?"));
    query.addBindValue(hash);
    query.exec();
}

qint64 MediaCache::storedBytes() const {
    if (!m_indexed)
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT COALESCE(SUM(byte_size), 0) FROM media_files")) || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

// Least recently used entries first, until the files of the index fit the budget; the file just stored
// and the files spared for their minute (sparedFiles) stay.
void MediaCache::trimToBudget(const QString &keptHash) {
    for (auto it = m_handedOut.begin(); it != m_handedOut.end();)
        it = isHandedOut(it.key()) ? std::next(it) : m_handedOut.erase(it);
    qint64 total = storedBytes();
    if (total <= m_budget)
        return;
    const QSet<QString> spared = sparedFiles(keptHash);
    QSqlQuery oldest(QSqlDatabase::database(m_connection, false));
    oldest.setForwardOnly(true);
    oldest.prepare(QStringLiteral("SELECT url_hash, file_name, byte_size FROM media_files "
                                  "WHERE url_hash <> ? ORDER BY stored_at, rowid"));
    oldest.addBindValue(keptHash);
    if (!oldest.exec())
        return;
    QStringList evicted;
    const QDir dir(m_folder);
    while (total > m_budget && oldest.next()) {
        if (spared.contains(oldest.value(0).toString()))
            continue; // maybe still being played or read
        const QString fileName = oldest.value(1).toString();
        // Only names of our own making are removed, even when our own index says otherwise.
        if (isOwnFileName(fileName) && dir.exists(fileName) && !QFile::remove(dir.filePath(fileName)))
            continue; // still there: it still takes its room
        evicted.append(oldest.value(0).toString());
        total -= oldest.value(2).toLongLong();
    }
    oldest.finish();
    for (const QString &hash : std::as_const(evicted))
        forget(hash);
}

QString MediaCache::cachedFile(const QUrl &url) {
    if (!isLoadable(url))
        return QString();
    const QString hash = hashOf(url);
    const QString fileName = lookUp(hash);
    if (fileName.isEmpty())
        return QString();
    // Only names of our own making are trusted, even from our own index.
    if (fileName != fileNameFor(url)) {
        forget(hash);
        return QString();
    }
    const QString path = QDir(m_folder).filePath(fileName);
    if (!QFileInfo(path).isFile()) {
        forget(hash); // removed behind our back: fetch it again
        return QString();
    }
    handOut(hash);
    return path;
}

QCoro::Task<QString> MediaCache::file(QUrl url, Kind kind) {
    if (!isLoadable(url) || m_folder.isEmpty())
        co_return QString();
    const QString known = cachedFile(url);
    if (!known.isEmpty())
        co_return known;
    const QString key = keyOf(url);
    std::shared_ptr<Pending> pending = m_pending.value(key);
    if (pending) {
        co_await pending->waiters.wait();
        // A copy: QCoro moves from an lvalue given to co_return, which would empty the shared result.
        const QString shared = pending->path;
        co_return shared;
    }
    pending = std::make_shared<Pending>();
    m_pending.insert(key, pending);
    pending->path = co_await download(url, kind);
    if (!pending->path.isEmpty())
        markHandedOut(hashOf(url)); // its entry was just written
    m_pending.remove(key);
    pending->waiters.wakeAll();
    const QString path = pending->path;
    co_return path;
}

QCoro::Task<QString> MediaCache::download(QUrl url, Kind kind) {
    const QString fileName = fileNameFor(url);
    const QString path = QDir(m_folder).filePath(fileName);
    auto target = std::make_unique<QSaveFile>(path);
    if (!target->open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("🗂️ Media cache cannot write: ") + shownAddress(url);
        co_return QString();
    }

    const qint64 cap = limit(kind);
    QSaveFile *sink = target.get();
    BoundedRequest request(url, cap);
    request.timeout(m_timeoutMs)
        .sink([sink](const QByteArray &piece) { return sink->write(piece) == piece.size(); })
        .onDownloadProgress([self = QPointer<MediaCache>(this), url](qint64 received, qint64 total) {
            if (self)
                emit self->progress(url, received, total);
        });
    ++m_downloadCount;
    auto sending = request.get(*m_network);
    BoundedReply reply = co_await std::move(sending);

    if (reply.tooLarge()) {
        target->cancelWriting();
        qDebug().noquote() << QStringLiteral("🗂️ Media download refused, larger than ") +
                                  reply.capText() + QStringLiteral(": ") + shownAddress(url);
        co_return QString();
    }
    // A cut reply is no success either: nothing half-written is kept. A file is kept only when its length
    // is known whole (a body that only the connection's close ends may be cut anywhere) and it is the
    // file itself, not a packed form of it that the host sent although none was asked for.
    const QByteArray encoding = reply.reply()->rawHeader("Content-Encoding").trimmed().toLower();
    const bool packed = !encoding.isEmpty() && encoding != "identity";
    if (!reply.succeeded() || reply.sinkFailed() || !reply.lengthWhole() || packed) {
        target->cancelWriting();
        qDebug().noquote() << QStringLiteral("🗂️ Media download failed (") +
                                  QString::number(reply.status()) + QStringLiteral("): ") + shownAddress(url);
        co_return QString();
    }
    if (!target->commit()) {
        qWarning().noquote() << QStringLiteral("🗂️ Media cache cannot store: ") + shownAddress(url);
        co_return QString();
    }
    const QString hash = hashOf(url);
    remember(hash, fileName, reply.received());
    trimToBudget(hash);
    co_return path;
}

void MediaCache::abandon(const QUrl &url) {
    const std::shared_ptr<Pending> pending = m_pending.value(keyOf(url));
    if (!pending || !pending->waiters.isEmpty())
        return;
    BoundedRequest::abortRunning(*m_network, url);
}
