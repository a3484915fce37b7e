#pragma once

#include "core/services/api_service.h"
#include "features/stats/data/models/company_model.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// The market directory's companies from the service: the list (of all regions or of one) and one
// company's full record. Keeps no cache. A failed request gives an empty list or none; a successful
// reply of the wrong shape throws ParseError, for the caller to handle.
class CompanyService {
public:
    explicit CompanyService(IApiService &api = ApiService::instance());

    QCoro::Task<QList<Company>> getCompanies(std::optional<qint64> regionId = std::nullopt);
    QCoro::Task<std::optional<CompanyDetail>> getCompanyById(qint64 profileId);

    // "/api/users/companies/", with "?region_id=N" when a region is given.
    static QString companiesPath(std::optional<qint64> regionId);

private:
    IApiService *m_api;
};
