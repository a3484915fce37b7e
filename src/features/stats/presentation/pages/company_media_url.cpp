/*
 * Turns a media path sent by the service into an address: empty and "http"-prefixed paths pass
 * through, and others are joined to the base with exactly one slash between.
 */
#include "features/stats/presentation/pages/company_media_url.h"

#include "core/services/api_service.h"

QString companyMediaUrl(const QString &path, const QString &baseUrl) {
    if (path.isEmpty())
        return path;
    if (path.startsWith(QLatin1String("http")))
        return path;
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (path.startsWith(QLatin1Char('/')))
        return base + path;
    return base + QLatin1Char('/') + path;
}

QString companyMediaUrl(const QString &path) {
    return companyMediaUrl(path, ApiService::instance().baseUrl().toString());
}
