#pragma once

#include "core/providers/change_notifier.h"
#include "core/services/api_service.h"
#include "features/auth/data/models/user_model.h"
#include "features/profile/data/profile_service.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The seller's profile and the reference lists of the profile form, for the whole run. Names the service
// sends in Uzbek (categories, regions, activity types, districts) are translated into the interface
// language when it is not Uzbek.
class ProfileProvider : public ChangeNotifier {
    Q_OBJECT
public:
    // Fixed texts, the same in every interface language.
    static constexpr const char *kLoadErrorPrefix = "Ma'lumotlarni yuklashda xatolik: ";
    static constexpr const char *kSaveError = "Saqlashda xatolik yuz berdi";

    explicit ProfileProvider(IApiService &api = ApiService::instance(), QObject *parent = nullptr);

    const QList<OrganizationCategory> &categories() const { return m_categories; }
    const QList<ActivityType> &activityTypes() const { return m_activityTypes; }
    const QList<Region> &regions() const { return m_regions; }
    const QList<District> &districts() const { return m_districts; }
    const std::optional<UserProfile> &profile() const { return m_profile; }
    bool isLoading() const { return m_isLoading; }
    bool isDistrictsLoading() const { return m_isDistrictsLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    // The three lists and the profile, requested together. A reply of the wrong shape keeps the previous
    // lists and profile and leaves the load's error text. When loads overlap, only the one asked last
    // writes its results and ends the loading flag.
    QCoro::Task<> loadInitialData();
    // The districts of a region. When calls overlap (the region changed while its districts loaded),
    // only the call asked last writes the list and ends the loading flag.
    QCoro::Task<> fetchDistricts(qint64 regionId);
    // Sends the profile; on acceptance reloads it. True when the service accepted it. The loading flag
    // stays set while a load or a save asked after it still runs.
    QCoro::Task<bool> updateProfile(FormFields fields, QList<qint64> removedImageIds,
                                    QList<PickedFile> images, std::optional<PickedFile> video);

private:
    QCoro::Task<> _translateDropdownData();

    ProfileService m_service;
    QList<OrganizationCategory> m_categories;
    QList<ActivityType> m_activityTypes;
    QList<Region> m_regions;
    QList<District> m_districts;
    std::optional<UserProfile> m_profile;
    bool m_isLoading = false;
    bool m_isDistrictsLoading = false;
    std::optional<QString> m_errorMessage;
    quint64 m_districtCall = 0;    // the number of the fetchDistricts call asked last
    quint64 m_loadCall = 0;        // the number of the loadInitialData call asked last
    quint64 m_busyCall = 0;        // the number of the load or save that set the loading flag last
    quint64 m_listsGeneration = 0; // counts the loads that replaced the reference lists
};
