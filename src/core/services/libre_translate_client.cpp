/*
 * Sends one text to a LibreTranslate-style endpoint and turns the reply into a MachineTranslation.
 * translate builds the JSON body and posts it through a size-capped request on a network manager
 * that is made lazily. It then checks the reply in order: too large, network failure, undecodable
 * JSON, non-2xx status, missing translatedText. Every failure is returned as a value with `ok`
 * false and a reason, never thrown.
 */
#include "core/services/libre_translate_client.h"

#include "core/services/net/bounded_request.h"
#include "core/services/net/reply_processing.h"
#include "core/utils/json.h"
#include "zarn_config.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

// Takes the endpoint from the build configuration and the key from the environment at construction
// time.
LibreTranslateClient::LibreTranslateClient()
    : LibreTranslateClient(QUrl(QString::fromUtf8(ZarnConfig::translateUrl)), runTimeApiKey()) {}

QString LibreTranslateClient::runTimeApiKey() {
    // Read when the client is made, never compiled into the executable.
    return qEnvironmentVariable(kApiKeyVariable);
}

LibreTranslateClient::LibreTranslateClient(QUrl endpoint, QString apiKey)
    : m_endpoint(std::move(endpoint))
    , m_apiKey(std::move(apiKey)) {}

// m_http is a QPointer, so when the application object has already destroyed the manager it is
// null here and nothing is deleted twice.
LibreTranslateClient::~LibreTranslateClient() {
    if (m_http)
        m_http->deleteLater();
}

QString LibreTranslateClient::serviceLanguage(const QString &targetCode) {
    // Only "zh-cn" is renamed: "zh-cn" becomes "zh", while "en" or "ru" pass through unchanged.
    return targetCode == QLatin1String("zh-cn") ? QStringLiteral("zh") : targetCode;
}

QNetworkAccessManager *LibreTranslateClient::network() {
    // Owned by the application object, so it goes before the event loop's end even though the client
    // lives in a function-level static.
    if (!m_http) {
        m_http = new QNetworkAccessManager(QCoreApplication::instance());
        // Redirects are followed only within the same origin, so the body is never re-posted to
        // another host.
        m_http->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return m_http;
}

QCoro::Task<MachineTranslation> LibreTranslateClient::translate(QString text, QString targetCode) {
    Json body = Json::object();
    body["q"] = text.toStdString();
    body["source"] = "auto";
    body["target"] = serviceLanguage(targetCode).toStdString();
    body["format"] = "text";
    // An empty key leaves the field out entirely rather than sending an empty string.
    if (!m_apiKey.isEmpty())
        body["api_key"] = m_apiKey.toStdString();

    BoundedRequest request(m_endpoint, kReplyLimit);
    request.header("Content-Type", QByteArrayLiteral("application/json"))
        .header("Accept", QByteArrayLiteral("application/json"));
    auto sending = request.post(*network(), QByteArray::fromStdString(body.dump()));
    BoundedReply reply = co_await std::move(sending);
    // A reply over kReplyLimit (1 MiB) fails before any decoding is tried.
    if (reply.tooLarge())
        co_return MachineTranslation{
            false, {}, QStringLiteral("the reply is larger than ") + reply.capText()};
    if (reply.networkFailed())
        co_return MachineTranslation{false, {}, reply.networkFailure()};
    const int status = reply.status();

    // Decoded where it lies, with the depth bounded.
    const QByteArray payload = reply.takeBody();
    Json decoded;
    // The body is decoded before the status is checked, so an error reply's JSON can still supply
    // a reason.
    if (!JsonDecode::decode(payload.constData(), payload.constData() + payload.size(), decoded))
        co_return MachineTranslation{false,
                                     {},
                                     QStringLiteral("HTTP ") + QString::number(status) +
                                         QStringLiteral(", reply is not JSON")};
    // For example, 403 with {"error":"bad key"} gives "HTTP 403: bad key", and a 500 without a
    // string "error" gives just "HTTP 500".
    if (status < 200 || status >= 300) {
        QString reason = QStringLiteral("HTTP ") + QString::number(status);
        if (decoded.is_object() && decoded.contains("error") && decoded["error"].is_string())
            reason += QStringLiteral(": ") + QString::fromStdString(decoded["error"].get<std::string>());
        co_return MachineTranslation{false, {}, reason};
    }
    // A 2xx reply still fails when translatedText is absent or is not a string.
    if (!decoded.is_object() || !decoded.contains("translatedText") || !decoded["translatedText"].is_string())
        co_return MachineTranslation{false, {}, QStringLiteral("reply without translatedText")};
    co_return MachineTranslation{
        true, QString::fromStdString(decoded["translatedText"].get<std::string>()), {}};
}
