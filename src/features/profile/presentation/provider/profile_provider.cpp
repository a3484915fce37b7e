/*
 * Holds the profile form's reference lists, profile, districts, loading flags and error text, and
 * calls notifyListeners after each change. loadInitialData asks for four things together: the
 * categories, the regions, the profile and the activity types. It stores them only when all four
 * succeed, then translates the lists' names in place through _translateDropdownData;
 * fetchDistricts and updateProfile follow the same pattern. Counters tell overlapping calls apart:
 * m_loadCall and m_districtCall let only the latest call of a kind write, m_busyCall lets only the
 * latest load or save clear the loading flag, and m_listsGeneration stops a translation pass whose
 * lists were replaced.
 */
#include "features/profile/presentation/provider/profile_provider.h"

#include "core/services/translation_service.h"

#include <QDebug>
#include <QPointer>
#include <exception>

ProfileProvider::ProfileProvider(IApiService &api, QObject *parent)
    : ChangeNotifier(parent)
    , m_service(api) {}

QCoro::Task<> ProfileProvider::loadInitialData() {
    // The object lives for the run; the guard only matters when a test ends it while a call runs.
    QPointer<ProfileProvider> self(this);
    // Both numbers are taken before any await, so a load started later always holds higher ones;
    // they are compared again once the replies are in.
    const quint64 call = ++m_loadCall;
    const quint64 busy = ++m_busyCall;
    m_isLoading = true;
    m_errorMessage.reset();
    notifyListeners();

    // The four requests run at once (a task starts when it is made); each is awaited to its end.
    auto categoriesTask = m_service.getOrgCategories();
    auto regionsTask = m_service.getRegions();
    auto profileTask = m_service.getProfile();
    auto activitiesTask = m_service.getActivityTypes();

    std::optional<QString> failure;
    // Only the first failure's text is kept, in await order: if both the regions and the profile
    // fail, the error names the regions' failure.
    auto note = [&failure](const std::exception &e) {
        if (!failure)
            failure = QString::fromUtf8(e.what());
    };
    QList<OrganizationCategory> categories;
    QList<Region> regions;
    std::optional<UserProfile> profile;
    QList<ActivityType> activities;
    try {
        // Each task is awaited in its own try, so one failure still lets the other three finish
        // and none is left unawaited.
        categories = co_await std::move(categoriesTask);
    } catch (const std::exception &e) {
        note(e);
    }
    try {
        regions = co_await std::move(regionsTask);
    } catch (const std::exception &e) {
        note(e);
    }
    try {
        profile = co_await std::move(profileTask);
    } catch (const std::exception &e) {
        note(e);
    }
    try {
        activities = co_await std::move(activitiesTask);
    } catch (const std::exception &e) {
        note(e);
    }
    if (!self || call != m_loadCall)
        co_return; // a newer load was asked for meanwhile: its results and its end count

    // On any failure none of the four results is stored; the earlier lists and profile stay, and
    // the error is the fixed prefix plus the failure's message.
    if (failure) {
        m_errorMessage = QString::fromUtf8(kLoadErrorPrefix) + *failure;
        qDebug().noquote() << QStringLiteral("❌ Profile load failed: ") + *failure;
    } else {
        m_categories = categories;
        m_regions = regions;
        m_profile = profile;
        m_activityTypes = activities;
        ++m_listsGeneration;
        co_await _translateDropdownData();
        // Translation awaits, so a newer load may have started meanwhile; that load then owns the
        // flag and the final notification.
        if (!self || call != m_loadCall)
            co_return;
    }
    // Example: a load takes busy 1, then a save takes busy 2; if the load ends first, 1 differs
    // from 2 and the flag stays set until the save ends.
    if (busy == m_busyCall)
        m_isLoading = false;
    notifyListeners();
}

QCoro::Task<> ProfileProvider::_translateDropdownData() {
    TranslationService &translator = TranslationService::instance();
    if (!translator.needsTranslation())
        co_return;
    QPointer<ProfileProvider> self(this);
    // The lists can be replaced while a name is being translated (a second load whose requests ended
    // meanwhile): the pass then stops, and the newer load's own pass translates the lists it brought.
    const quint64 generation = m_listsGeneration;
    auto replaced = [&] { return !self || generation != m_listsGeneration; };
    try {
        // Each list is copied before its loop, so the names come from the list as received while
        // member entries are replaced one by one by index.
        const QList<OrganizationCategory> categories = m_categories;
        for (qsizetype i = 0; i < categories.size(); ++i) {
            const QString name = co_await translator.translate(categories[i].name);
            // The index write below is valid only while the member list is the one copied; a
            // changed generation means a later load replaced it.
            if (replaced())
                co_return;
            m_categories[i] = OrganizationCategory(categories[i].id, name);
        }
        const QList<Region> regions = m_regions;
        for (qsizetype i = 0; i < regions.size(); ++i) {
            const QString name = co_await translator.translate(regions[i].name);
            if (replaced())
                co_return;
            m_regions[i] = Region(regions[i].id, name, regions[i].sourceName);
        }
        const QList<ActivityType> activities = m_activityTypes;
        for (qsizetype i = 0; i < activities.size(); ++i) {
            const QString name = co_await translator.translate(activities[i].name);
            if (replaced())
                co_return;
            m_activityTypes[i] = ActivityType(activities[i].id, name);
        }
    } catch (const std::exception &e) {
        // A failed translation keeps the names translated so far and skips this notification;
        // loadInitialData still notifies after this returns.
        qDebug().noquote() << QStringLiteral("Profile dropdown translation error: ") +
                                  QString::fromUtf8(e.what());
        co_return;
    }
    notifyListeners();
}

QCoro::Task<> ProfileProvider::fetchDistricts(qint64 regionId) {
    QPointer<ProfileProvider> self(this);
    const quint64 call = ++m_districtCall;
    // The old districts are dropped and listeners told at once, so one region's districts never
    // show under another while loading.
    m_isDistrictsLoading = true;
    m_districts = QList<District>();
    notifyListeners();

    QList<District> districts;
    try {
        districts = co_await m_service.getDistricts(regionId);
        TranslationService &translator = TranslationService::instance();
        if (translator.needsTranslation()) {
            for (qsizetype i = 0; i < districts.size() && self && call == m_districtCall; ++i) {
                const District entry = districts.at(i);
                districts[i] = District(entry.id, co_await translator.translate(entry.name));
            }
        }
    } catch (const std::exception &e) {
        // A failed request leaves the list empty; a failed translation writes the list with
        // earlier names translated and the rest as received.
        qDebug().noquote() << QStringLiteral("Districts load failed: ") + QString::fromUtf8(e.what());
    }
    if (!self || call != m_districtCall)
        co_return; // another region was asked for meanwhile: its call writes the list
    m_districts = districts;
    m_isDistrictsLoading = false;
    notifyListeners();
}

QCoro::Task<bool> ProfileProvider::updateProfile(FormFields fields, QList<qint64> removedImageIds,
                                                 QList<PickedFile> images, std::optional<PickedFile> video) {
    QPointer<ProfileProvider> self(this);
    // Saves take no call number of their own, so overlapping saves each write their reloaded
    // profile; m_busyCall orders them against loads only for the flag.
    const quint64 busy = ++m_busyCall;
    m_isLoading = true;
    m_errorMessage.reset();
    notifyListeners();

    bool accepted = false;
    try {
        accepted = co_await m_service.updateProfile(fields, removedImageIds, images, video);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ Profile update failed: ") + QString::fromUtf8(e.what());
        accepted = false;
    }
    if (!self)
        co_return false;
    if (accepted) {
        // The server has the profile; a reload of the wrong shape keeps the previous one.
        try {
            std::optional<UserProfile> reloaded = co_await m_service.getProfile();
            if (!self)
                co_return true;
            m_profile = std::move(reloaded);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("❌ Profile reload failed: ") + QString::fromUtf8(e.what());
        }
        if (!self)
            co_return true;
    }
    if (busy == m_busyCall)
        m_isLoading = false;
    // The error is set only when the service refused or the request failed; a failed reload after
    // acceptance leaves no error.
    if (!accepted)
        m_errorMessage = QString::fromUtf8(kSaveError);
    notifyListeners();
    co_return accepted;
}
