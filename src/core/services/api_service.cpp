#include "core/services/api_service.h"

#include "core/services/net/bounded_request.h"
#include "core/services/navigation_service.h"
#include "core/services/prefs_service.h"
#include "core/services/net/reply_processing.h"
#include "core/utils/detached.h"
#include "core/utils/off_thread.h"
#include "i18n/translations.h"
#include "zarn_config.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <exception>
#include <stdexcept>
#include <vector>

namespace {

std::unique_ptr<ApiService> &instanceHolder() {
    static std::unique_ptr<ApiService> holder;
    return holder;
}

quint64 g_sessionEpoch = 0;

bool isSessionCookieName(const QByteArray &name) {
    return name == "sessionid" || name == "csrftoken";
}

// A `Set-Cookie` line that deletes the cookie: Max-Age of zero or less, an expiry in the past, or the
// empty value (also written as "").
bool isDeletion(const QNetworkCookie &cookie) {
    if (cookie.value().isEmpty() || cookie.value() == "\"\"")
        return true;
    return cookie.expirationDate().isValid() && cookie.expirationDate() <= QDateTime::currentDateTimeUtc();
}

// Names and file names inside Content-Disposition are quoted; a quote or a line break in them would
// change the form's structure.
QByteArray quotedFormValue(const QString &text) {
    QByteArray out = text.toUtf8();
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return '"' + out + '"';
}

QHttpPart textPart(const QString &name, const QString &value) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quotedFormValue(name));
    part.setBody(value.toUtf8());
    return part;
}

struct FileReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A picked path that names no regular file: the result's message is this text as it stands.
struct FileRefused : std::runtime_error {
    explicit FileRefused(QString text)
        : std::runtime_error(text.toStdString())
        , message(std::move(text)) {}
    QString message;
};

// Opens every file of the form on a worker, none of them through a pipe or a device: no file can keep
// the interface waiting. Throws when one of them cannot be sent; then none stays open.
QCoro::Task<QList<OpenedFile>> openFormFiles(QList<PickedFile> files) {
    QStringList paths;
    for (const PickedFile &file : files)
        paths.append(file.path);
    QFuture<QList<PickedFile::Opening>> opening = runOffThread([paths] {
        QList<PickedFile::Opening> opened;
        for (const QString &path : paths)
            opened.append(PickedFile::openPlain(path));
        return opened;
    });
    const QList<PickedFile::Opening> opened = co_await opening;
    // An empty file would go out as an empty part: it is refused like one that cannot be read. Whatever
    // is refused, the files opened so far close with `opened`.
    QList<OpenedFile> handles;
    for (qsizetype i = 0; i < opened.size(); ++i) {
        if (opened[i].file.isOpen() && !opened[i].empty) {
            handles.append(opened[i].file);
            continue;
        }
        if (opened[i].notPlain) {
            qDebug().noquote() << "🌐 Upload refused: a picked path is no regular file";
            throw FileRefused(t().core.notPlainFile);
        }
        if (opened[i].empty) {
            qDebug().noquote() << "🌐 Upload refused: a picked file is empty";
            throw FileRefused(t().core.emptyFile);
        }
        throw FileReadError(("cannot read " + files[i].name + ": " + opened[i].error).toStdString());
    }
    co_return handles;
}

QHttpPart filePart(const QString &field, const PickedFile &file, QFile *device) {
    if (!device || !device->isOpen())
        throw FileReadError(("cannot read " + file.name).toStdString());
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quotedFormValue(field) +
                                                 "; filename=" + quotedFormValue(file.name));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    part.setBodyDevice(device);
    return part;
}

} // namespace

ApiService &ApiService::instance() {
    auto &holder = instanceHolder();
    if (!holder)
        holder.reset(new ApiService(QUrl(QString::fromUtf8(ZarnConfig::apiBaseUrl))));
    return *holder;
}

void ApiService::resetInstance(const QUrl &baseUrl) {
    ApiService &api = instance();
    api.m_baseUrl = withoutTrailingSlash(baseUrl);
    api.m_cookieJar = new ApiCookieJar(api.m_http);
    api.m_http->setCookieJar(api.m_cookieJar); // the old jar goes with it
    api.m_timeoutMs = ZarnConfig::requestTimeoutMs;
    api.m_replyLimit = kReplyLimit;
}

void ApiService::shutdownInstance() {
    auto &holder = instanceHolder();
    if (!holder)
        return;
    // Every running request ends now, as a failure its caller handles, while everything still exists.
    for (QNetworkReply *reply : holder->m_http->findChildren<QNetworkReply *>())
        reply->abort();
    holder.reset();
}

quint64 ApiService::sessionEpoch() {
    return g_sessionEpoch;
}

void ApiService::endSession() {
    ++g_sessionEpoch;
    dropServiceCookies({});
}

void ApiService::dropServiceCookies(const QList<QByteArray> &names) {
    // What the jar would send to any address of the service's host: a cookie of the host itself or of a
    // domain above it (a leading dot marks one set with a Domain attribute), whatever its path, scheme
    // or port. Nothing else reaches the jar: its cookies come from the service's replies only.
    const QString host = m_baseUrl.host().toLower();
    const auto reachesService = [&host](const QNetworkCookie &cookie) {
        const QString domain = cookie.domain().toLower();
        if (!domain.startsWith(u'.'))
            return domain == host;
        return host == QStringView(domain).mid(1) || host.endsWith(domain);
    };
    for (const QNetworkCookie &cookie : m_cookieJar->allCookies()) {
        if ((names.isEmpty() || names.contains(cookie.name())) && reachesService(cookie))
            m_cookieJar->deleteCookie(cookie);
    }
}

QUrl ApiService::withoutTrailingSlash(QUrl url) {
    QString text = url.toString();
    if (text.endsWith(u'/'))
        text.chop(1);
    return QUrl(text);
}

std::optional<ApiResult> ApiService::refusePath(const QString &path) {
    if (path.startsWith(u'/'))
        return std::nullopt;
    qWarning().noquote() << "🌐 Request refused: its path does not begin with \"/\"";
    return ApiResult::failure(QStringLiteral("Noma'lum xatolik: the request path must begin with \"/\""));
}

ApiService::ApiService(QUrl baseUrl, QObject *parent)
    : QObject(parent)
    , m_baseUrl(withoutTrailingSlash(std::move(baseUrl)))
    , m_http(new QNetworkAccessManager(this))
    , m_cookieJar(new ApiCookieJar(m_http))
    , m_timeoutMs(ZarnConfig::requestTimeoutMs) {
    m_http->setCookieJar(m_cookieJar);
    m_http->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiService::~ApiService() = default;

QList<QNetworkCookie> ApiService::serviceCookies() const {
    return m_cookieJar->cookiesForUrl(m_baseUrl);
}

QCoro::Task<QList<QPair<QByteArray, QByteArray>>> ApiService::_getHeaders() {
    const std::optional<QString> sessionId = co_await PrefsService::getToken();
    const std::optional<QString> csrf = co_await PrefsService::getCsrfToken();
    QList<QPair<QByteArray, QByteArray>> headers{{"Accept", "application/json"}};
    const std::optional<QString> access = co_await PrefsService::getAccessToken();
    // A value counts as stored even when it is empty.
    if (access)
        headers.append({"Authorization", "Bearer " + access->toUtf8()});
    if (csrf)
        headers.append({"X-CSRFToken", csrf->toUtf8()});
    QList<QByteArray> cookies;
    if (sessionId)
        cookies.append("sessionid=" + sessionId->toUtf8());
    if (csrf)
        cookies.append("csrftoken=" + csrf->toUtf8());
    if (!cookies.isEmpty())
        headers.append({"Cookie", cookies.join("; ")});
    co_return headers;
}

QCoro::Task<BoundedRequest> ApiService::prepareRequest(QString path) {
    const auto headers = co_await _getHeaders();
    BoundedRequest request(QUrl(m_baseUrl.toString() + path), m_replyLimit);
    request.timeout(m_timeoutMs);
    QByteArray cookieHeader;
    for (const auto &[name, value] : headers) {
        if (name == "Cookie")
            cookieHeader = value;
        else
            request.header(name, value);
    }
    // The jar's cookies for the address follow the stored ones; a stored value wins over a jar cookie
    // of the same name. The header is ours: the request road leaves cookies to the caller, and reply
    // cookies reach the jar through finish(), which knows whether the session they belong to is over.
    QSet<QByteArray> present;
    for (const QByteArray &item : cookieHeader.split(';')) {
        const QByteArray trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            present.insert(trimmed.left(trimmed.indexOf('=')));
    }
    QList<QByteArray> merged;
    if (!cookieHeader.isEmpty())
        merged.append(cookieHeader);
    for (const QNetworkCookie &cookie : m_cookieJar->cookiesForUrl(request.request().url())) {
        if (!present.contains(cookie.name()))
            merged.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    }
    if (!merged.isEmpty())
        request.header("Cookie", merged.join("; "));
    co_return request;
}

QCoro::Task<ApiResult> ApiService::get(QString path) {
    return send("GET", std::move(path), std::nullopt);
}

QCoro::Task<ApiResult> ApiService::delete_(QString path) {
    return send("DELETE", std::move(path), std::nullopt);
}

QCoro::Task<ApiResult> ApiService::post(QString path, Json body) {
    std::string encoded;
    try {
        encoded = body.dump();
    } catch (const std::exception &e) {
        co_return ApiResult::failure(QStringLiteral("Noma'lum xatolik: ") + QString::fromUtf8(e.what()));
    }
    co_return co_await send("POST", std::move(path), QByteArray::fromStdString(encoded));
}

QCoro::Task<ApiResult> ApiService::dispatch(QString path, QByteArray label, RequestStart start) {
    if (auto refused = refusePath(path))
        co_return *refused;
    const quint64 epoch = g_sessionEpoch;
    std::optional<BoundedReply> reply;
    try {
        BoundedRequest request = co_await prepareRequest(path);
        qDebug().noquote() << "🌐" << label << path;
        auto sending = start(std::move(request));
        reply.emplace(co_await std::move(sending));
    } catch (const FileRefused &e) {
        co_return ApiResult::failure(e.message);
    } catch (const std::exception &e) {
        co_return ApiResult::failure(QStringLiteral("Noma'lum xatolik: ") + QString::fromUtf8(e.what()));
    }
    co_return co_await finish(std::move(*reply), epoch);
}

QCoro::Task<ApiResult> ApiService::send(QByteArray verb, QString path, std::optional<QByteArray> jsonBody) {
    // Started first: GCC 12 destroys a temporary argument inside a co_await expression twice.
    auto sending =
        dispatch(path, verb, [this, &verb, &jsonBody](BoundedRequest request) -> QCoro::Task<BoundedReply> {
            if (jsonBody)
                request.header("Content-Type", QByteArrayLiteral("application/json"));
            if (verb == "GET")
                return request.get(*m_http);
            if (verb == "DELETE")
                return request.deleteResource(*m_http);
            return request.post(*m_http, jsonBody.value_or(QByteArray()));
        });
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult> ApiService::multipart(QString path, FormFields fields, MultipartOptions options) {
    auto sending = dispatch(
        path, "POST (form)", [this, &fields, &options](BoundedRequest request) -> QCoro::Task<BoundedReply> {
            QList<PickedFile> files = options.images;
            if (options.video)
                files.append(*options.video);
            QCoro::Task<QList<OpenedFile>> opening = openFormFiles(files);
            QList<OpenedFile> handles = co_await std::move(opening);
            auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
            // The form owns every opened file from here on, whatever happens next.
            QList<QFile *> devices;
            for (const OpenedFile &handle : std::as_const(handles)) {
                auto *device = new QFile(form.get());
                handle.openIn(*device);
                devices.append(device);
            }
            handles.clear(); // the form's files hold their own handles
            for (const auto &[name, value] : fields)
                form->append(textPart(name, value));
            // Read again here: the token may have changed while the headers were built.
            if (const std::optional<QString> csrf = co_await PrefsService::getCsrfToken())
                form->append(textPart(QStringLiteral("csrfmiddlewaretoken"), *csrf));
            for (qint64 id : options.deletedImageIds)
                form->append(textPart(QStringLiteral("delete_image_ids"), QString::number(id)));
            for (qsizetype i = 0; i < files.size(); ++i) {
                const bool video = options.video && i == files.size() - 1;
                form->append(
                    filePart(video ? options.videoField : options.imageField, files[i], devices.value(i)));
            }
            if (options.onSendProgress)
                request.onUploadProgress(options.onSendProgress);
            auto sending = request.post(*m_http, std::move(form));
            co_return co_await std::move(sending);
        });
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult> ApiService::multipartWithProgress(QString path, FormFields fields,
                                                         QList<PickedFile> files,
                                                         std::optional<PickedFile> file, QString fieldName,
                                                         SendProgress onSendProgress) {
    MultipartOptions options;
    options.images = std::move(files);
    options.video = std::move(file);
    options.imageField = fieldName;
    options.videoField = fieldName;
    options.onSendProgress = std::move(onSendProgress);
    co_return co_await multipart(std::move(path), std::move(fields), std::move(options));
}

QCoro::Task<ApiResult> ApiService::finish(BoundedReply bounded, quint64 epoch) {
    // The body was read as it arrived and held to the limit; past it the reply ended at once.
    QNetworkReply *reply = bounded.reply();
    if (bounded.tooLarge()) {
        qDebug().noquote() << "🌐 Reply refused, larger than" << bounded.capText() << reply->url().path();
        co_return ApiResult::failure(t().core.replyTooLarge(bounded.capText()));
    }
    // A reply that ran past its whole-reply deadline was stopped by this side: the user reads it as the
    // network failure it is, in the interface's language.
    if (bounded.deadlinePassed()) {
        qDebug().noquote() << "🌐 Reply stopped, past its deadline" << reply->url().path();
        co_return ApiResult::failure(t().core.internetError + QStringLiteral(": ") +
                                     bounded.networkFailure());
    }
    // No status, or a body cut off by a dropped connection or the time-out: what arrived is no answer.
    if (bounded.networkFailed())
        co_return ApiResult::failure(QStringLiteral("Internet xatosi: ") + bounded.networkFailure());
    const int status = bounded.status();
    QByteArray body;
    QByteArray contentType;
    QList<QByteArray> setCookieLines;
    QUrl url;
    try {
        body = bounded.takeBody();
        contentType = reply->rawHeader("Content-Type");
        if (reply->hasRawHeader("Set-Cookie"))
            setCookieLines = reply->rawHeader("Set-Cookie").split('\n');
        url = reply->url();
    } catch (const std::exception &e) {
        co_return ApiResult::failure(QStringLiteral("Noma'lum xatolik: ") + QString::fromUtf8(e.what()));
    }
    qDebug().noquote() << "🌐 ←" << status << url.path();
    // A large body is decoded on a worker; this client may be gone by the time it is back.
    QPointer<ApiService> self(this);
    ProcessedReply processed = co_await processRawReplyAsync(status, contentType, std::move(body));
    if (!self)
        co_return processed.result;
    co_return _processResponse(std::move(processed), url, setCookieLines, epoch);
}

ApiResult ApiService::_processResponse(ProcessedReply processed, const QUrl &url,
                                       const QList<QByteArray> &setCookieLines, quint64 epoch) {
    // A reply to a request of an ended session stores no cookie, neither in the jar nor in the store.
    if (epoch == g_sessionEpoch && !setCookieLines.isEmpty()) {
        for (const QByteArray &line : setCookieLines)
            m_cookieJar->setCookiesFromUrl(QNetworkCookie::parseCookies(line), url);
        startDetached(_saveCookiesFromResponse(setCookieLines), QStringLiteral("Cookie capture"));
    } else if (!setCookieLines.isEmpty()) {
        qDebug().noquote() << "🍪 Cookies of a reply from an ended session ignored";
    }
    // Only a reply of the session still open can end it: the answer to an ended session's request (its
    // sign-out call, say) must not end the session signed in since.
    if (processed.sessionEnded && epoch == g_sessionEpoch) {
        qDebug().noquote() << "🔒 Session ended by the service";
        endSession();
        startDetached(NavigationService::navigateToLogin(), QStringLiteral("Session end"));
    }
    return std::move(processed.result);
}

QCoro::Task<> ApiService::_saveCookiesFromResponse(QList<QByteArray> setCookieLines) {
    if (setCookieLines.isEmpty())
        co_return;
    static const QRegularExpression sessionPattern(QStringLiteral("sessionid=([^;]+)"));
    static const QRegularExpression csrfPattern(QStringLiteral("csrftoken=([^;]+)"));
    QList<QNetworkCookie> cookies;
    QList<QByteArray> deleted;
    // Every store write is started before the first wait, so the values are visible to the next request
    // at once; the store applies them in this order.
    std::vector<QCoro::Task<>> writes;
    for (const QByteArray &raw : setCookieLines) {
        // A deletion line removes the value instead of storing "" (which would count as signed in).
        QSet<QByteArray> deletedHere;
        for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(raw)) {
            if (isSessionCookieName(cookie.name()) && isDeletion(cookie))
                deletedHere.insert(cookie.name());
        }
        const QString line = QString::fromUtf8(raw);
        if (deletedHere.contains("sessionid")) {
            writes.push_back(PrefsService::removeToken());
            deleted.append("sessionid");
        } else if (const auto m = sessionPattern.match(line); m.hasMatch()) {
            writes.push_back(PrefsService::saveToken(m.captured(1)));
            cookies.append(QNetworkCookie("sessionid", m.captured(1).toUtf8()));
        }
        if (deletedHere.contains("csrftoken")) {
            writes.push_back(PrefsService::removeCsrfToken());
            deleted.append("csrftoken");
        } else if (const auto m = csrfPattern.match(line); m.hasMatch()) {
            writes.push_back(PrefsService::saveCsrfToken(m.captured(1)));
            cookies.append(QNetworkCookie("csrftoken", m.captured(1).toUtf8()));
        }
    }
    if (!cookies.isEmpty())
        m_cookieJar->setCookiesFromUrl(cookies, m_baseUrl);
    if (!deleted.isEmpty())
        dropServiceCookies(deleted);
    for (auto &write : writes)
        co_await std::move(write);
}
