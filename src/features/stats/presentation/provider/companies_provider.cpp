#include "features/stats/presentation/provider/companies_provider.h"

#include "core/services/translation_service.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <exception>

namespace {

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

} // namespace

CompaniesProvider::CompaniesProvider(IApiService &api, QObject *parent)
    : ChangeNotifier(parent)
    , m_companyService(api)
    , m_profileService(api) {}

QCoro::Task<> CompaniesProvider::loadInitialData() {
    QPointer<CompaniesProvider> self(this);
    ++m_initialLoads;
    notifyListeners();

    // The three requests run at once; each is awaited to its end before the lists change.
    auto regionsTask = m_profileService.getRegions();
    auto categoriesTask = m_profileService.getOrgCategories();
    auto activitiesTask = m_profileService.getActivityTypes();
    std::optional<QString> error;
    QList<Region> regions;
    QList<OrganizationCategory> categories;
    QList<ActivityType> activities;
    try {
        regions = co_await std::move(regionsTask);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    try {
        categories = co_await std::move(categoriesTask);
    } catch (const std::exception &e) {
        error = error.value_or(errorText(e));
    }
    try {
        activities = co_await std::move(activitiesTask);
    } catch (const std::exception &e) {
        error = error.value_or(errorText(e));
    }
    if (!self)
        co_return;

    if (error) {
        qDebug().noquote() << QStringLiteral("Error loading initial data: ") + *error;
    } else {
        m_regions = std::move(regions);
        m_categories = std::move(categories);
        m_activityTypes = activities;
        m_sourceActivityTypes = std::move(activities);
        co_await _translateApiData();
        if (!self)
            co_return;
    }
    --m_initialLoads;
    notifyListeners();
}

QCoro::Task<> CompaniesProvider::_translateApiData() {
    TranslationService &translator = TranslationService::instance();
    if (!translator.needsTranslation())
        co_return;
    QPointer<CompaniesProvider> self(this);
    // Each list is translated from a copy and put in place entry by entry; a list that a newer load
    // replaced meanwhile is left alone.
    try {
        const QList<Region> regions = m_regions;
        for (qsizetype i = 0; i < regions.size(); ++i) {
            const QString name = co_await translator.translate(regions[i].name);
            if (!self)
                co_return;
            if (i < m_regions.size() && m_regions[i].id == regions[i].id)
                m_regions[i] = Region(regions[i].id, name, regions[i].sourceName);
        }
        const QList<OrganizationCategory> categories = m_categories;
        for (qsizetype i = 0; i < categories.size(); ++i) {
            const QString name = co_await translator.translate(categories[i].name);
            if (!self)
                co_return;
            if (i < m_categories.size() && m_categories[i].id == categories[i].id)
                m_categories[i] = OrganizationCategory(categories[i].id, name);
        }
        const QList<ActivityType> activities = m_activityTypes;
        for (qsizetype i = 0; i < activities.size(); ++i) {
            const QString name = co_await translator.translate(activities[i].name);
            if (!self)
                co_return;
            if (i < m_activityTypes.size() && m_activityTypes[i].id == activities[i].id)
                m_activityTypes[i] = ActivityType(activities[i].id, name);
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Translation error: ") + errorText(e);
        co_return;
    }
    notifyListeners();
}

QCoro::Task<> CompaniesProvider::loadCompanies(std::optional<qint64> regionId,
                                               std::optional<qint64> activityId) {
    QPointer<CompaniesProvider> self(this);
    const quint64 generation = ++m_companiesGeneration;
    m_companiesLoading = true;
    notifyListeners();

    QList<Company> received;
    QList<Company> shown;
    try {
        received = co_await m_companyService.getCompanies(regionId);
        if (!self || generation != m_companiesGeneration)
            co_return; // a newer load decides the list
        shown = received;
        if (TranslationService::instance().needsTranslation()) {
            try {
                shown = co_await _translateCompanies(received);
            } catch (const std::exception &e) {
                qDebug().noquote() << QStringLiteral("Company translation error: ") + errorText(e);
                shown = received;
            }
            if (!self || generation != m_companiesGeneration)
                co_return;
        }
        if (activityId) {
            // Narrowed by the type's received name; an id no loaded type has narrows nothing.
            std::optional<QString> sourceName;
            for (const ActivityType &type : m_sourceActivityTypes) {
                if (type.id == *activityId) {
                    sourceName = type.name;
                    break;
                }
            }
            if (sourceName) {
                QList<Company> keptReceived;
                QList<Company> keptShown;
                for (qsizetype i = 0; i < received.size(); ++i) {
                    if (received[i].activity && *received[i].activity == *sourceName) {
                        keptReceived.append(received[i]);
                        keptShown.append(shown[i]);
                    }
                }
                received = std::move(keptReceived);
                shown = std::move(keptShown);
            }
        }
    } catch (const std::exception &e) {
        if (!self || generation != m_companiesGeneration)
            co_return;
        qDebug().noquote() << QStringLiteral("Error loading companies: ") + errorText(e);
        received.clear();
        shown.clear();
    }
    m_sourceCompanies = std::move(received);
    m_companies = std::move(shown);
    m_listQuery = ListQuery{regionId, activityId};
    m_companyListLoaded = true;
    m_companiesLoading = false;
    notifyListeners();
}

QCoro::Task<QList<Company>> CompaniesProvider::_translateCompanies(QList<Company> companies) {
    TranslationService &translator = TranslationService::instance();
    QList<Company> translated;
    translated.reserve(companies.size());
    for (const Company &c : companies) {
        const QString category = co_await translator.translate(c.category);
        std::optional<QString> activity;
        if (c.activity)
            activity = co_await translator.translate(*c.activity);
        const QString region = co_await translator.translate(c.region);
        translated.append(Company(c.profileId, c.userId, c.name, category, activity, region, c.district,
                                  c.phone, c.image, c.rating, c.joinedDate));
    }
    co_return translated;
}

QCoro::Task<> CompaniesProvider::loadCompanyDetail(qint64 profileId) {
    QPointer<CompaniesProvider> self(this);
    const quint64 generation = ++m_detailGeneration;
    m_detailLoading = true;
    notifyListeners();

    std::optional<CompanyDetail> detail;
    try {
        detail = co_await m_companyService.getCompanyById(profileId);
        if (!self || generation != m_detailGeneration)
            co_return;
        if (detail && TranslationService::instance().needsTranslation()) {
            try {
                detail = co_await _translateCompanyDetail(*detail);
            } catch (const std::exception &e) {
                qDebug().noquote() << QStringLiteral("CompanyDetail translation error: ") + errorText(e);
            }
            if (!self || generation != m_detailGeneration)
                co_return;
        }
    } catch (const std::exception &) {
        if (!self || generation != m_detailGeneration)
            co_return;
        detail.reset();
    }
    m_companyDetail = std::move(detail);
    m_detailLoading = false;
    notifyListeners();
}

QCoro::Task<CompanyDetail> CompaniesProvider::_translateCompanyDetail(CompanyDetail d) {
    TranslationService &translator = TranslationService::instance();
    std::optional<CompanyCategory> category;
    if (d.category)
        category = CompanyCategory(d.category->id, co_await translator.translate(d.category->name));
    std::optional<CompanyActivity> activity;
    if (d.activityType)
        activity = CompanyActivity(d.activityType->id, co_await translator.translate(d.activityType->name));
    const QString region = co_await translator.translate(d.region);
    const QString district = co_await translator.translate(d.district);
    std::optional<QString> description;
    if (d.description)
        description = co_await translator.translate(*d.description);
    std::optional<QString> address;
    if (d.address)
        address = co_await translator.translate(*d.address);
    co_return CompanyDetail(d.profileId, d.userId, d.organizationName, description, category, activity,
                            region, district, address, d.location, d.phone, d.director, d.foundingYear,
                            d.images, d.videoUrl, d.joinedDate);
}

QList<CompaniesProvider::ActivityCount> CompaniesProvider::activityCounts() const {
    QList<ActivityCount> counts;
    for (qsizetype i = 0; i < m_sourceCompanies.size(); ++i) {
        const std::optional<QString> &source = m_sourceCompanies[i].activity;
        if (!source || source->isEmpty())
            continue;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const ActivityCount &c) { return c.sourceName == *source; });
        if (it != counts.end()) {
            ++it->count;
            continue;
        }
        const QString shown = i < m_companies.size() ? m_companies[i].activity.value_or(*source) : *source;
        counts.append(ActivityCount{shown, *source, 1, activityIdForSourceName(*source)});
    }
    return counts;
}

QList<QPair<QString, int>> CompaniesProvider::companiesByActivityCount() const {
    QList<QPair<QString, int>> counts;
    for (const ActivityCount &c : activityCounts())
        counts.append({c.name, c.count});
    return counts;
}

qint64 CompaniesProvider::activityIdForSourceName(const QString &sourceName) const {
    for (const ActivityType &type : m_sourceActivityTypes) {
        if (type.name == sourceName)
            return type.id;
    }
    return -1;
}
