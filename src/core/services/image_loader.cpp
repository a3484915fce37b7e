#include "core/services/image_loader.h"

#include "core/utils/co_wait_list.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <optional>

struct ImageLoader::Pending {
    CoWaitList waiters;
    bool done = false;
    QByteArray bytes;
};

namespace {
constexpr qint64 kDefaultCacheBytes = 64LL * 1024 * 1024;
// The cache counts in kibibytes so that large limits fit its int costs.
int costOf(const QImage &image) {
    return int(qMax<qint64>(1, image.sizeInBytes() / 1024));
}
} // namespace

ImageLoader &ImageLoader::instance() {
    static ImageLoader *loader = new ImageLoader;
    return *loader;
}

ImageLoader::ImageLoader(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this)) {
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

QCoro::Task<QImage> ImageLoader::load(QUrl url) {
    const QString key = url.toString();
    if (const QImage *image = m_cache.object(key))
        co_return *image;
    const QByteArray bytes = co_await fetch(url);
    if (bytes.isEmpty())
        co_return QImage();
    if (const QImage *image = m_cache.object(key)) // a caller sharing the request decoded it first
        co_return *image;
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        qDebug().noquote() << QStringLiteral("🖼️ Not a picture: ") + url.host() + url.path();
        co_return QImage();
    }
    m_cache.insert(key, new QImage(image), costOf(image));
    co_return image;
}

QCoro::Task<QByteArray> ImageLoader::fetch(QUrl url) {
    if (!isLoadable(url))
        co_return QByteArray();
    const QString key = url.toString();
    if (auto it = m_pending.find(key); it != m_pending.end()) {
        std::shared_ptr<Pending> pending = *it;
        co_await pending->waiters.wait();
        co_return pending->bytes;
    }
    auto pending = std::make_shared<Pending>();
    m_pending.insert(key, pending);
    const QByteArray bytes = co_await download(url);
    pending->bytes = bytes;
    pending->done = true;
    m_pending.remove(key);
    pending->waiters.wakeAll();
    co_return bytes;
}

QCoro::Task<QByteArray> ImageLoader::download(QUrl url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    ++m_requestCount;
    QNetworkReply *reply = co_await m_network->get(request);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        qDebug().noquote() << QStringLiteral("🖼️ Media download failed (") + QString::number(status) +
                                  QStringLiteral("): ") + url.host() + url.path();
        co_return QByteArray();
    }
    co_return reply->readAll();
}
