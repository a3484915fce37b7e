#include "core/services/net/bounded_request.h"

#include "zarn_config.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <limits>

// The whole-reply deadline of one reply. A timer of the reply's own wakes when the time the reply has
// earned so far runs out; a reply still moving has earned more by then and the timer sleeps again, so no
// piece of the reply restarts a timer.
class ReplyDeadline {
public:
    ReplyDeadline(QNetworkReply *reply, int timeoutMs)
        : m_reply(reply)
        , m_baseMs(qint64(BoundedRequest::kDeadlineTimeouts) * timeoutMs) {
        m_clock.start();
    }

    // Call at once after the request is sent; a request without a transfer time-out has no deadline.
    static std::shared_ptr<ReplyDeadline> watch(QNetworkReply *reply, int timeoutMs) {
        auto self = std::make_shared<ReplyDeadline>(reply, timeoutMs);
        if (timeoutMs <= 0)
            return self;
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        self->m_timer = timer;
        // The handlers share the deadline: the reply's end may resume a caller that lets go of its own.
        self->m_connections = {
            QObject::connect(reply, &QNetworkReply::uploadProgress, timer,
                             [self](qint64 sent, qint64) { self->m_sent = qMax(self->m_sent, sent); }),
            QObject::connect(
                reply, &QNetworkReply::downloadProgress, timer,
                [self](qint64 received, qint64) { self->m_received = qMax(self->m_received, received); }),
            QObject::connect(timer, &QTimer::timeout, timer, [self] { self->check(); }),
        };
        timer->start(int(qMin<qint64>(self->m_baseMs, std::numeric_limits<int>::max())));
        return self;
    }

    bool passed() const { return m_passed; }
    qint64 stoppedAtMs() const { return m_stoppedAtMs; }

    // The reply has ended: the deadline no longer applies.
    void stop() {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
        if (m_timer)
            m_timer->stop();
    }

private:
    qint64 allowedMs() const {
        return m_baseMs + (m_sent + m_received) * 1000 / BoundedRequest::kMinimumRate;
    }

    void check() {
        if (m_passed || !m_reply || m_reply->isFinished())
            return;
        const qint64 elapsed = m_clock.elapsed();
        const qint64 allowed = allowedMs();
        if (elapsed < allowed) {
            m_timer->start(int(qMin<qint64>(allowed - elapsed, std::numeric_limits<int>::max())));
            return;
        }
        m_passed = true;
        m_stoppedAtMs = elapsed;
        // Last: the abort finishes the reply here and may resume its road.
        m_reply->abort();
    }

    QPointer<QNetworkReply> m_reply;
    QPointer<QTimer> m_timer;
    QElapsedTimer m_clock;
    qint64 m_baseMs;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    qint64 m_stoppedAtMs = 0;
    bool m_passed = false;
    QList<QMetaObject::Connection> m_connections;
};

void BoundedReply::Deleter::operator()(QNetworkReply *reply) const {
    if (reply)
        reply->deleteLater();
}

BoundedReply::BoundedReply(QNetworkReply *reply, std::shared_ptr<ReplySizeLimit> watch,
                           std::shared_ptr<ReplyDeadline> deadline, int timeoutMs)
    : m_reply(reply)
    , m_watch(std::move(watch))
    , m_deadline(std::move(deadline))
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

bool BoundedReply::deadlinePassed() const {
    return m_deadline && m_deadline->passed();
}

bool BoundedReply::lengthWhole() const {
    if (!m_reply || tooLarge() || networkFailed())
        return false;
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid())
        return received() == announced.toLongLong();
    // Qt reports a chunked body cut before its last chunk as a closed connection.
    return m_reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

bool BoundedReply::succeeded() const {
    const int code = status();
    return m_reply && !tooLarge() && !networkFailed() && m_reply->error() == QNetworkReply::NoError &&
           code >= 200 && code < 300;
}

QString BoundedReply::networkFailure() const {
    if (!m_reply)
        return QString();
    if (deadlinePassed())
        return QStringLiteral("no whole reply within ") +
               QString::number(double(m_deadline->stoppedAtMs()) / 1000, 'g', 4) + QStringLiteral(" s");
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
    // Set by hand, so Qt neither asks for a compressed body nor unpacks one: the length check holds.
    m_request.setRawHeader("Accept-Encoding", "identity");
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
    std::shared_ptr<ReplyDeadline> deadline = ReplyDeadline::watch(reply, m_timeoutMs);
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
    return waitForEnd(BoundedReply(reply, std::move(watched), std::move(deadline), m_timeoutMs));
}

void BoundedRequest::abortRunning(QNetworkAccessManager &network, const QUrl &url) {
    const QList<QNetworkReply *> replies = network.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        if (reply->isRunning() && reply->request().url() == url)
            reply->abort();
    }
}

QCoro::Task<BoundedReply> BoundedRequest::waitForEnd(BoundedReply reply) {
    QCoro::Task<> ending = reply.m_watch->waitForEnd();
    co_await std::move(ending);
    const bool stopped = reply.deadlinePassed();
    reply.m_deadline->stop();
    // Stopped by the deadline, the reply ended inside its own abort, deep in its own call: carry on from
    // the loop, so the caller may let go of anything, the reply's manager included.
    if (stopped)
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The progress reports end with the reply: a caller's callback may not outlive its wait.
    QObject::disconnect(reply.reply(), &QNetworkReply::uploadProgress, nullptr, nullptr);
    QObject::disconnect(reply.reply(), &QNetworkReply::downloadProgress, nullptr, nullptr);
    co_return std::move(reply);
}
