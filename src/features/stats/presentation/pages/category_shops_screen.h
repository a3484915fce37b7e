#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class CompaniesProvider;
class CustomRefreshButton;
class QLabel;
class QVBoxLayout;
class SidebarProvider;

// The companies of one activity type, in the region chosen on the statistics page or in all regions,
// as a grid of cards. The choice lives in SidebarProvider; the page loads the matching companies each
// time it opens and on the refresh button.
class CategoryShopsScreen : public QWidget {
    Q_OBJECT
public:
    explicit CategoryShopsScreen(QWidget *parent = nullptr);
    ~CategoryShopsScreen() override;

    // The title shown (the activity's name, or "Korxonalar"), and the region line under it (hidden when
    // empty).
    QLabel *titleLabel() const { return m_title; }
    QLabel *regionLabel() const { return m_region; }

private:
    QCoro::Task<> _loadData();
    void updateHeader();
    void rebuildCompanies();

    SidebarProvider &m_sidebar;
    CompaniesProvider &m_companies;
    QLabel *m_title = nullptr;
    QLabel *m_region = nullptr;
    CustomRefreshButton *m_refresh = nullptr;
    QVBoxLayout *m_area = nullptr;
    QWidget *m_content = nullptr;
    QString m_contentKey;
};
