#pragma once

#include "features/moderator/presentation/provider/moderator_navigation.h"

#include <QAbstractButton>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <qcoro/qcorotask.h>

// One entry of the moderator's menu: icon and title in white at 70 %, on the console's pink while its
// page is the current one.
class ModeratorMenuItem : public QAbstractButton {
    Q_OBJECT
public:
    ModeratorMenuItem(const QString &iconName, const QString &title, ModeratorMenuPage page,
                      QWidget *parent = nullptr);

    ModeratorMenuPage page() const { return m_page; }
    bool isCurrent() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ModeratorMenuPage m_page;
    QString m_iconName;
};

// The left column of the moderation console: the "MODERATOR" band, the three pages and the sign-out.
class ModeratorSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 296;

    explicit ModeratorSidebar(QWidget *parent = nullptr);

    QList<ModeratorMenuItem *> items() const { return m_items; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ModeratorMenuItem *_buildMenuItem(const QString &iconName, const QString &title, ModeratorMenuPage page);
    QCoro::Task<> _showLogoutDialog();

    QList<ModeratorMenuItem *> m_items;
};
