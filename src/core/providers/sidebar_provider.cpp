#include "core/providers/sidebar_provider.h"

void SidebarProvider::setPage(MenuPage page) {
    m_currentPage = page;
    notifyListeners();
}

void SidebarProvider::toggleSection(const QString &key) {
    if (m_openSection == key)
        m_openSection.reset();
    else
        m_openSection = key;
    notifyListeners();
}

void SidebarProvider::goToShopDetail(qint64 profileId) {
    m_profileId = profileId;
    m_currentPage = MenuPage::tashkilotMalumoti;
    notifyListeners();
}

void SidebarProvider::goToActivity(qint64 activityId, const QString &activityName,
                                   std::optional<qint64> regionId, std::optional<QString> regionName) {
    m_activityId = activityId;
    m_activityName = activityName;
    m_regionId = regionId;
    m_regionName = std::move(regionName);
    m_currentPage = MenuPage::haridorlar;
    notifyListeners();
}
