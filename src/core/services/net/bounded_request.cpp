#include "core/services/net/bounded_request.h"

#include "zarn_config.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

void BoundedReply::Deleter::operator()(QNetworkReply *reply) const {
    if (reply)
        reply->deleteLater();
}

BoundedReply::BoundedReply(QNetworkReply *reply, std::shared_ptr<ReplySizeLimit> watch, int timeoutMs)
    : m_reply(reply)
    , m_watch(std::move(watch))
    , m_timeoutMs(timeoutMs) {}

BoundedReply::~BoundedReply() = default;

bool BoundedReply::hasStatus() const {
    return m_reply && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

int BoundedReply::status() const {
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

bool BoundedReply::networkFailed() const {
    if (!m_reply || tooLarge())
        return false;
    if (!hasStatus())
        return true;
    // The codes below the content errors are those of the connection, the time-out, TLS and proxies; the
    // others come from the status itself, which the road reads as a reply.
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        return true;
    // Qt does not always tell a connection closed before the announced length from the reply's end. The
    // length is only there for a body as it came (Qt drops it when it unpacks a compressed one).
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    return announced.isValid() && received() < announced.toLongLong();
}

bool BoundedReply::succeeded() const {
    const int code = status();
    return m_reply && !tooLarge() && !networkFailed() && m_reply->error() == QNetworkReply::NoError &&
           code >= 200 && code < 300;
}

QString BoundedReply::networkFailure() const {
    if (!m_reply)
        return QString();
    QString description = m_reply->errorString();
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        description = QStringLiteral("no answer within ") + QString::number(m_timeoutMs / 1000.0) +
                      QStringLiteral(" s (") + description + u')';
    return description;
}

QString BoundedReply::capText() const {
    return QString::number(double(cap()) / (1024 * 1024), 'g', 4) + QStringLiteral(" MiB");
}

BoundedRequest::BoundedRequest(const QUrl &url, qint64 cap)
    : m_request(url)
    , m_cap(cap)
    , m_timeoutMs(ZarnConfig::requestTimeoutMs) {
    m_request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    m_request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    m_request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    m_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           QNetworkRequest::SameOriginRedirectPolicy);
    m_request.setTransferTimeout(m_timeoutMs);
}

BoundedRequest &BoundedRequest::timeout(int ms) {
    m_timeoutMs = ms;
    m_request.setTransferTimeout(ms);
    return *this;
}

BoundedRequest &BoundedRequest::header(const QByteArray &name, const QByteArray &value) {
    m_request.setRawHeader(name, value);
    return *this;
}

BoundedRequest &BoundedRequest::userAgent(const QByteArray &agent) {
    return header("User-Agent", agent);
}

BoundedRequest &BoundedRequest::managerRedirects() {
    m_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QVariant());
    return *this;
}

BoundedRequest &BoundedRequest::sink(Sink sink) {
    m_sink = std::move(sink);
    return *this;
}

BoundedRequest &BoundedRequest::onUploadProgress(Progress progress) {
    m_uploadProgress = std::move(progress);
    m_request.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, bool(m_uploadProgress));
    return *this;
}

BoundedRequest &BoundedRequest::onDownloadProgress(Progress progress) {
    m_downloadProgress = std::move(progress);
    return *this;
}

QCoro::Task<BoundedReply> BoundedRequest::get(QNetworkAccessManager &network) const {
    return watch(network.get(m_request));
}

QCoro::Task<BoundedReply> BoundedRequest::deleteResource(QNetworkAccessManager &network) const {
    return watch(network.deleteResource(m_request));
}

QCoro::Task<BoundedReply> BoundedRequest::post(QNetworkAccessManager &network, const QByteArray &body) const {
    return watch(network.post(m_request, body));
}

QCoro::Task<BoundedReply> BoundedRequest::post(QNetworkAccessManager &network,
                                               std::unique_ptr<QHttpMultiPart> form) const {
    QNetworkReply *reply = network.post(m_request, form.get());
    form.release()->setParent(reply);
    return watch(reply);
}

QCoro::Task<BoundedReply> BoundedRequest::watch(QNetworkReply *reply) const {
    // Watched before the event loop turns: the request starts on its next turn.
    std::shared_ptr<ReplySizeLimit> watched = ReplySizeLimit::watch(reply, m_cap, m_sink);
    if (m_uploadProgress) {
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [progress = m_uploadProgress](qint64 sent, qint64 total) {
                             // A last (0, 0) report comes once the reply is in; it carries nothing.
                             if (total > 0)
                                 progress(sent, total);
                         });
    }
    if (m_downloadProgress) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [progress = m_downloadProgress](qint64 received, qint64 total) {
                             progress(received, total > 0 ? total : -1);
                         });
    }
    return waitForEnd(BoundedReply(reply, std::move(watched), m_timeoutMs));
}

QCoro::Task<BoundedReply> BoundedRequest::waitForEnd(BoundedReply reply) {
    QCoro::Task<> ending = reply.m_watch->waitForEnd();
    co_await std::move(ending);
    // The progress reports end with the reply: a caller's callback may not outlive its wait.
    QObject::disconnect(reply.reply(), &QNetworkReply::uploadProgress, nullptr, nullptr);
    QObject::disconnect(reply.reply(), &QNetworkReply::downloadProgress, nullptr, nullptr);
    co_return std::move(reply);
}
