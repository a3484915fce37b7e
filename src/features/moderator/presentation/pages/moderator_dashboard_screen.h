#pragma once

#include <QWidget>

class ModeratorContent;
class ModeratorSidebar;

// The moderator's console: the side menu on the left, the content area in the remaining width.
class ModeratorDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit ModeratorDashboardScreen(QWidget *parent = nullptr);

    ModeratorSidebar *sidebar() const { return m_sidebar; }
    ModeratorContent *content() const { return m_content; }

private:
    ModeratorSidebar *m_sidebar;
    ModeratorContent *m_content;
};
