#pragma once

#include "core/services/net/api_result.h"
#include "core/services/net/bounded_request.h"
#include "core/services/picked_file.h"
#include "core/services/net/reply_processing.h"

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Text fields of a form, in the order they are sent.
using FormFields = QList<QPair<QString, QString>>;
using SendProgress = std::function<void(qint64 sent, qint64 total)>;

struct MultipartOptions {
    QList<PickedFile> images;
    std::optional<PickedFile> video;
    QList<qint64> deletedImageIds;
    QString imageField = QStringLiteral("images");
    QString videoField = QStringLiteral("video_file");
    SendProgress onSendProgress;
};

// The cookie jar of the run, in memory only; its cookies for an address can be read.
class ApiCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::QNetworkCookieJar;
};

// The interface of the service client; it adds no behaviour.
class IApiService {
public:
    virtual ~IApiService() = default;
    virtual QCoro::Task<ApiResult> get(QString path) = 0;
    virtual QCoro::Task<ApiResult> post(QString path, Json body) = 0;
    virtual QCoro::Task<ApiResult> delete_(QString path) = 0;
    virtual QCoro::Task<ApiResult> multipart(QString path, FormFields fields, MultipartOptions options) = 0;
};

// The one client of the marketplace service's REST interface. Adds the session headers from the
// stored values, keeps the run's cookie jar, and turns whatever happens into an ApiResult: it never throws.
class ApiService : public QObject, public IApiService {
    Q_OBJECT
public:
    // The instance of the run, on the service address of the build.
    static ApiService &instance();
    // Points the instance of the run at another origin (tests: the stand-in on a free port).
    static void resetInstance(const QUrl &baseUrl);

    explicit ApiService(QUrl baseUrl, QObject *parent = nullptr);
    ~ApiService() override;

    QCoro::Task<ApiResult> get(QString path) override;
    QCoro::Task<ApiResult> post(QString path, Json body) override;
    QCoro::Task<ApiResult> delete_(QString path) override;
    QCoro::Task<ApiResult> multipart(QString path, FormFields fields, MultipartOptions options = {}) override;
    QCoro::Task<ApiResult> multipartWithProgress(QString path, FormFields fields, QList<PickedFile> files,
                                                 std::optional<PickedFile> file, QString fieldName,
                                                 SendProgress onSendProgress);

    // Ends the session on this side: every cookie the jar would send to the service leaves it (whatever
    // its name, path or domain attribute), and a reply to a request started before this call stores no
    // cookie (a late reply cannot sign the user back in).
    void endSession();
    // Advances with every session end, in every client of the run.
    static quint64 sessionEpoch();

    // Tears the instance of the run down while the application object still exists: requests still
    // running end as failures, then the client goes.
    static void shutdownInstance();

    QUrl baseUrl() const { return m_baseUrl; }
    ApiCookieJar *cookieJar() const { return m_cookieJar; }
    // The jar's cookies for the service's address.
    QList<QNetworkCookie> serviceCookies() const;

    // The time-out of connecting, sending and receiving (30 s in the app; tests shorten it); the
    // whole-reply deadline of every request follows from it (BoundedRequest).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    // The largest reply body taken, in bytes: a longer reply is stopped as soon as its length header or
    // the bytes received pass it, and fails (64 MiB in the app, far above the longest list; tests lower it).
    static constexpr qint64 kReplyLimit = 64LL * 1024 * 1024;
    void setReplyLimit(qint64 bytes) { m_replyLimit = bytes; }
    qint64 replyLimit() const { return m_replyLimit; }

    // The request headers built from the stored session values (before the jar's cookies are merged).
    static QCoro::Task<QList<QPair<QByteArray, QByteArray>>> _getHeaders();

private:
    QCoro::Task<ApiResult> send(QByteArray verb, QString path, std::optional<QByteArray> jsonBody);
    // Sends the prepared request and gives its reply once it has ended; it may throw.
    using RequestStart = std::function<QCoro::Task<BoundedReply>(BoundedRequest)>;
    // The road every request takes: the path check, the session headers, the log line (`label` and the
    // path), `start` and the reply. A failure to build or start it becomes a failed result.
    QCoro::Task<ApiResult> dispatch(QString path, QByteArray label, RequestStart start);
    // The request to the path with the session headers and cookies, held to the reply limit.
    QCoro::Task<BoundedRequest> prepareRequest(QString path);
    QCoro::Task<ApiResult> finish(BoundedReply reply, quint64 epoch);
    ApiResult _processResponse(ProcessedReply processed, const QUrl &url,
                               const QList<QByteArray> &setCookieLines, quint64 epoch);
    QCoro::Task<> _saveCookiesFromResponse(QList<QByteArray> setCookieLines);
    // A path that does not begin with "/" could change the host the request goes to.
    static std::optional<ApiResult> refusePath(const QString &path);
    static QUrl withoutTrailingSlash(QUrl url);
    // Removes the jar's cookies of these names (of any name when empty) that reach the service's host.
    void dropServiceCookies(const QList<QByteArray> &names);

    QUrl m_baseUrl;
    QNetworkAccessManager *m_http;
    ApiCookieJar *m_cookieJar;
    int m_timeoutMs;
    qint64 m_replyLimit = kReplyLimit;
};
