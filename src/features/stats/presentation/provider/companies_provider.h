#pragma once

#include "core/providers/change_notifier.h"
#include "core/services/api_service.h"
#include "features/auth/data/models/user_model.h"
#include "features/profile/data/profile_service.h"
#include "features/stats/data/company_service.h"
#include "features/stats/data/models/company_model.h"

#include <QList>
#include <QPair>
#include <optional>
#include <qcoro/qcorotask.h>

// The market directory's shared state: the reference lists it is browsed by, the company list as last
// loaded and one company's record. Names arrive in Uzbek and are shown translated when the interface
// speaks another language; the received names are kept beside the translated copies, and every rule
// that compares names (the activity filter, the counts, the activity ids) compares the received ones.
// No load fails towards its caller.
class CompaniesProvider : public ChangeNotifier {
    Q_OBJECT
public:
    // What the company list was last loaded for.
    struct ListQuery {
        std::optional<qint64> regionId;
        std::optional<qint64> activityId;
        bool isAll() const { return !regionId && !activityId; }
        bool operator==(const ListQuery &) const = default;
    };

    // One activity of the loaded list: its name as shown, as received, how many companies carry it and
    // the id of the activity type of that name (-1 when no loaded type has it).
    struct ActivityCount {
        QString name;
        QString sourceName;
        int count = 0;
        qint64 id = -1;
    };

    explicit CompaniesProvider(IApiService &api = ApiService::instance(), QObject *parent = nullptr);

    const QList<Company> &companies() const { return m_companies; }
    const std::optional<CompanyDetail> &companyDetail() const { return m_companyDetail; }
    const QList<Region> &regions() const { return m_regions; }
    const QList<OrganizationCategory> &categories() const { return m_categories; }
    const QList<ActivityType> &activityTypes() const { return m_activityTypes; }
    bool isLoading() const { return m_initialLoads > 0 || m_companiesLoading; }
    bool isDetailLoading() const { return m_detailLoading; }
    // The query of the list in `companies`, once a load has finished (all regions, no activity before).
    ListQuery listQuery() const { return m_listQuery; }
    // Whether a load of the company list has finished (the reference lists alone load none).
    bool hasCompanyList() const { return m_companyListLoaded; }

    // The three reference lists, fetched at once; a failure of any keeps the old lists.
    QCoro::Task<> loadInitialData();
    // The companies of a region (all regions without one), narrowed to an activity type when it is one of
    // the loaded types. Of loads that overlap, only the one started last sets the list.
    QCoro::Task<> loadCompanies(std::optional<qint64> regionId = std::nullopt,
                                std::optional<qint64> activityId = std::nullopt);
    // One company's record, or none when the service has none or it cannot be read.
    QCoro::Task<> loadCompanyDetail(qint64 profileId);

    // The activities of `companies` in the order of their first appearance, counted by received name;
    // companies without an activity, or with an empty one, are not counted.
    QList<ActivityCount> activityCounts() const;
    // The same counts by the shown names.
    QList<QPair<QString, int>> companiesByActivityCount() const;
    // The id of the loaded activity type whose received name is `sourceName`, or -1.
    qint64 activityIdForSourceName(const QString &sourceName) const;

private:
    QCoro::Task<> _translateApiData();
    // Translated copies of the companies, in order; throws when a translation throws.
    static QCoro::Task<QList<Company>> _translateCompanies(QList<Company> companies);
    static QCoro::Task<CompanyDetail> _translateCompanyDetail(CompanyDetail detail);

    CompanyService m_companyService;
    ProfileService m_profileService;

    QList<Company> m_companies;
    QList<Company> m_sourceCompanies; // as received, index by index with m_companies
    std::optional<CompanyDetail> m_companyDetail;
    QList<Region> m_regions;
    QList<OrganizationCategory> m_categories;
    QList<ActivityType> m_activityTypes;
    QList<ActivityType> m_sourceActivityTypes; // as received, index by index with m_activityTypes
    ListQuery m_listQuery;
    bool m_companyListLoaded = false;

    int m_initialLoads = 0;
    bool m_companiesLoading = false;
    bool m_detailLoading = false;
    quint64 m_companiesGeneration = 0;
    quint64 m_detailGeneration = 0;
};
