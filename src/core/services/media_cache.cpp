#include "core/services/media_cache.h"

#include "core/utils/co_wait_list.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

struct MediaCache::Pending {
    CoWaitList waiters;
    QString path;
};

namespace {
const QStringList kKnownExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("mp4"),
                                   QStringLiteral("mov"), QStringLiteral("avi"),  QStringLiteral("mkv")};

QString keyOf(const QUrl &url) {
    return url.toString(QUrl::FullyEncoded);
}

QString shownAddress(const QUrl &url) {
    return url.host() + url.path(); // never the query: it may carry a token
}
} // namespace

MediaCache &MediaCache::instance() {
    static MediaCache *cache = new MediaCache(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/media"));
    return *cache;
}

MediaCache::MediaCache(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_connection(QStringLiteral("media_cache_") + QString::number(quintptr(this), 16))
    , m_network(new QNetworkAccessManager(this)) {
    m_network->setCookieJar(nullptr);
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    if (!QDir().mkpath(m_folder)) {
        // No folder of our own: the files of this run go to a temporary one.
        m_runFolder = std::make_unique<QTemporaryDir>();
        m_folder = m_runFolder->path();
        qWarning().noquote() << QStringLiteral(
            "🗂️ Media cache folder unavailable, caching for this run only");
        return;
    }
    m_persistent = openIndex();
    if (!m_persistent)
        qWarning().noquote() << QStringLiteral(
            "🗂️ Media cache index unavailable, caching for this run only");
}

MediaCache::~MediaCache() {
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool MediaCache::openIndex() {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(QDir(m_folder).filePath(QStringLiteral("index.sqlite")));
    if (!db.open())
        return false;
    QSqlQuery create(db);
    if (!create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cached_objects ("
                                    "url TEXT PRIMARY KEY NOT NULL, "
                                    "file_name TEXT NOT NULL, "
                                    "byte_size INTEGER NOT NULL, "
                                    "stored_at INTEGER NOT NULL)"))) {
        db.close();
        return false;
    }
    return true;
}

bool MediaCache::isLoadable(const QUrl &url) {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString MediaCache::fileNameFor(const QUrl &url) {
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(keyOf(url).toUtf8(), QCryptographicHash::Sha256).toHex());
    const QString last = url.path().section(QLatin1Char('/'), -1);
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return hash;
    const QString extension = last.mid(dot + 1).toLower();
    return kKnownExtensions.contains(extension) ? hash + QLatin1Char('.') + extension : hash;
}

QString MediaCache::lookUp(const QString &key) {
    if (!m_persistent)
        return m_runIndex.value(key);
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT file_name FROM cached_objects WHERE url = ?"));
    query.addBindValue(key);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

void MediaCache::remember(const QString &key, const QString &fileName, qint64 size) {
    if (!m_persistent) {
        m_runIndex.insert(key, fileName);
        return;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO cached_objects (url, file_name, byte_size, stored_at) "
                       "VALUES (?, ?, ?, ?)"));
    query.addBindValue(key);
    query.addBindValue(fileName);
    query.addBindValue(size);
    query.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!query.exec())
        qWarning().noquote() << QStringLiteral("🗂️ Media cache index write failed: ") +
                                    query.lastError().text();
}

void MediaCache::forget(const QString &key) {
    if (!m_persistent) {
        m_runIndex.remove(key);
        return;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM cached_objects WHERE url = ?"));
    query.addBindValue(key);
    query.exec();
}

QString MediaCache::cachedFile(const QUrl &url) {
    if (!isLoadable(url))
        return QString();
    const QString key = keyOf(url);
    const QString fileName = lookUp(key);
    if (fileName.isEmpty())
        return QString();
    // Only names of our own making are trusted, even from our own index.
    if (fileName != fileNameFor(url)) {
        forget(key);
        return QString();
    }
    const QString path = QDir(m_folder).filePath(fileName);
    if (!QFileInfo::exists(path)) {
        forget(key); // removed behind our back: fetch it again
        return QString();
    }
    return path;
}

QCoro::Task<QString> MediaCache::file(QUrl url) {
    if (!isLoadable(url))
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
    pending->path = co_await download(url);
    m_pending.remove(key);
    pending->waiters.wakeAll();
    const QString path = pending->path;
    co_return path;
}

QCoro::Task<QString> MediaCache::download(QUrl url) {
    const QString fileName = fileNameFor(url);
    const QString path = QDir(m_folder).filePath(fileName);
    auto target = std::make_unique<QSaveFile>(path);
    if (!target->open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("🗂️ Media cache cannot write: ") + shownAddress(url);
        co_return QString();
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    ++m_downloadCount;
    QNetworkReply *reply = m_network->get(request);
    QSaveFile *sink = target.get();
    bool writeFailed = false;
    qint64 written = 0;
    connect(reply, &QNetworkReply::readyRead, reply, [reply, sink, &writeFailed, &written] {
        const QByteArray chunk = reply->readAll();
        if (sink->write(chunk) != chunk.size())
            writeFailed = true;
        written += chunk.size();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, url](qint64 received, qint64 total) {
        emit progress(url, received, total > 0 ? total : -1);
    });
    co_await qCoro(reply).waitForFinished();
    disconnect(reply, nullptr, this, nullptr);
    disconnect(reply, &QNetworkReply::readyRead, nullptr, nullptr);
    reply->deleteLater();
    const QByteArray rest = reply->readAll();
    if (!rest.isEmpty()) {
        if (sink->write(rest) != rest.size())
            writeFailed = true;
        written += rest.size();
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool cut = length.isValid() && length.toLongLong() != written;
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300 || cut || writeFailed) {
        target->cancelWriting();
        qDebug().noquote() << QStringLiteral("🗂️ Media download failed (") + QString::number(status) +
                                  QStringLiteral("): ") + shownAddress(url);
        co_return QString();
    }
    if (!target->commit()) {
        qWarning().noquote() << QStringLiteral("🗂️ Media cache cannot store: ") + shownAddress(url);
        co_return QString();
    }
    remember(keyOf(url), fileName, written);
    co_return path;
}
