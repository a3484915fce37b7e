#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The moderation console's content area: the view of ModeratorNavigation's current page, made anew each
// time the page changes (a pending page then loads its list again).
class ModeratorContent : public QWidget {
    Q_OBJECT
public:
    explicit ModeratorContent(QWidget *parent = nullptr);

    QWidget *currentView() const { return m_view; }

private:
    void rebuild();
    QWidget *_getPage();

    QVBoxLayout *m_layout;
    QPointer<QWidget> m_view;
};
