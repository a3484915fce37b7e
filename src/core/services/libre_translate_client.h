#pragma once

#include "core/services/interfaces.h"

#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// A client of a LibreTranslate-compatible endpoint: POST {"q", "source": "auto", "target", "format": "text"}
// and, when a key is set at run time, "api_key"; the reply's "translatedText" is the translation. It has a
// network manager of its own: no session cookie or header of the marketplace goes to this service.
class LibreTranslateClient : public IMachineTranslator {
public:
    // The endpoint of the build and the key of the run's environment unless given.
    LibreTranslateClient();

    // The environment variable that holds the service's key; unset or empty for a service without one.
    static constexpr const char *kApiKeyVariable = "ZARN_TRANSLATE_API_KEY";
    static QString runTimeApiKey();
    LibreTranslateClient(QUrl endpoint, QString apiKey);
    ~LibreTranslateClient() override;

    QCoro::Task<MachineTranslation> translate(QString text, QString targetCode) override;

    // The largest reply taken, in bytes; a longer one is stopped as soon as it shows and fails.
    static constexpr qint64 kReplyLimit = 1024 * 1024;

    // The service's name for a target code ("zh-cn" is "zh" there).
    static QString serviceLanguage(const QString &targetCode);

private:
    QNetworkAccessManager *network();

    QUrl m_endpoint;
    QString m_apiKey;
    QPointer<QNetworkAccessManager> m_http;
};
