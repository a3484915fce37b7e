#pragma once

#include "core/providers/change_notifier.h"
#include "features/product/data/models/menu_model.h"

#include <QString>
#include <optional>

// The seller console's shared selection: the page shown, the one open menu section and the market
// directory's selection. Kept for the whole run; every operation notifies once, after its changes.
class SidebarProvider : public ChangeNotifier {
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    MenuPage currentPage() const { return m_currentPage; }
    // "products", "customers", "finance", "settings" or "help"; nothing when every section is closed.
    std::optional<QString> openSection() const { return m_openSection; }
    std::optional<qint64> regionId() const { return m_regionId; }
    std::optional<qint64> profileId() const { return m_profileId; }
    std::optional<qint64> activityId() const { return m_activityId; }
    std::optional<QString> regionName() const { return m_regionName; }
    std::optional<QString> activityName() const { return m_activityName; }

    void setPage(MenuPage page);
    // Opens the section, or closes it when it is the open one; at most one section is open.
    void toggleSection(const QString &key);
    // Shows one company's details; the rest of the selection stays.
    void goToShopDetail(qint64 profileId);
    // Shows the companies of an activity type, in a region or in all of them (no region given).
    void goToActivity(qint64 activityId, const QString &activityName, std::optional<qint64> regionId,
                      std::optional<QString> regionName);

private:
    MenuPage m_currentPage = MenuPage::statistika;
    std::optional<QString> m_openSection;
    std::optional<qint64> m_regionId;
    std::optional<qint64> m_profileId;
    std::optional<qint64> m_activityId;
    std::optional<QString> m_regionName;
    std::optional<QString> m_activityName;
};
