/*
 * Sends the companies requests through IApiService and turns the replies into models. getCompanies
 * hands its reply to readRecords<Company>, and getCompanyById reads one object with
 * CompanyDetail::fromJson.
 */
#include "features/stats/data/company_service.h"

#include "core/services/net/list_reply.h"

#include <QStringList>

CompanyService::CompanyService(IApiService &api)
    : m_api(&api) {}

// Example: region 5 gives "/api/users/companies/?region_id=5"; no region gives the path with no
// query.
QString CompanyService::companiesPath(std::optional<qint64> regionId) {
    QStringList parameters;
    if (regionId)
        parameters.append(QStringLiteral("region_id=") + QString::number(*regionId));
    QString path = QStringLiteral("/api/users/companies/");
    if (!parameters.isEmpty())
        path += QStringLiteral("?") + parameters.join(QLatin1Char('&'));
    return path;
}

QCoro::Task<QList<Company>> CompanyService::getCompanies(std::optional<qint64> regionId) {
    const ApiResult result = co_await m_api->get(companiesPath(regionId));
    co_return readRecords<Company>(result);
}

QCoro::Task<std::optional<CompanyDetail>> CompanyService::getCompanyById(qint64 profileId) {
    const ApiResult result = co_await m_api->get(QStringLiteral("/api/users/companies/") +
                                                 QString::number(profileId) + QStringLiteral("/"));
    // A failed request and a null body both give none; only a successful reply that is neither
    // null nor an object throws, naming the JSON type received.
    if (!result.success || result.data.is_null())
        co_return std::nullopt;
    if (!result.data.is_object())
        throw ParseError("company: expected a JSON object, got " + std::string(result.data.type_name()));
    co_return CompanyDetail::fromJson(result.data);
}
