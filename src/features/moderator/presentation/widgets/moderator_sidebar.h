#pragma once

#include "features/moderator/presentation/provider/moderator_navigation.h"

#include <QAbstractButton>
#include <QList>
#include <QPixmap>
#include <QWidget>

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

signals:
    // The sign-out row was clicked; the console that holds the menu runs the sign-out.
    void signOutRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ModeratorMenuItem *_buildMenuItem(const QString &iconName, const QString &title, ModeratorMenuPage page);

    QList<ModeratorMenuItem *> m_items;
};
