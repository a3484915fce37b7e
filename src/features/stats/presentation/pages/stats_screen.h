#pragma once

#include "features/auth/data/models/user_model.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class CompaniesProvider;
class CustomRefreshButton;
class FlagView;
class QPushButton;
class QVBoxLayout;

// The statistics page, where the seller console opens: a region chooser beside the chosen region's
// flag, and below them the number of companies of each activity type among the companies loaded for
// that region (or all regions). An activity row opens that activity's companies.
class StatsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StatsScreen(QWidget *parent = nullptr);
    ~StatsScreen() override;

    bool allSelected() const { return m_allSelected; }
    const std::optional<Region> &selectedRegion() const { return m_selectedRegion; }
    FlagView *flagView() const { return m_flag; }
    // The three columns of activity rows (each a widget holding its ActivityItem rows); empty while
    // loading or without rows.
    QList<QWidget *> activityColumns() const { return m_columns; }

    // Cuts `count` items into consecutive columns of ⌈count / 3⌉ (the last may hold fewer): the sizes.
    static QList<int> columnSizes(int count);

private:
    // The reference lists, then the companies of the page's choice.
    QCoro::Task<> _loadData();
    void _onRegionSelected(std::optional<Region> region);
    void openNewProduct();
    void onFirstFrame();
    // Rebuilds the parts whose inputs changed.
    void refresh();
    void rebuildRegions();
    void rebuildActivities();
    void updateFlag();

    CompaniesProvider &m_companies;
    std::optional<Region> m_selectedRegion;
    bool m_allSelected = true;
    bool m_decideAfterLoad = false;

    CustomRefreshButton *m_refresh = nullptr;
    QPushButton *m_newProduct = nullptr;
    QVBoxLayout *m_regionBox = nullptr;
    QWidget *m_regionContent = nullptr;
    FlagView *m_flag = nullptr;
    QVBoxLayout *m_activityBox = nullptr;
    QWidget *m_activityContent = nullptr;
    QList<QWidget *> m_columns;
    QString m_regionsKey;
    QString m_activitiesKey;
};
