#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class AuthProvider;
class QHBoxLayout;

// The page of "/dashboard": the moderation console for a moderator, the seller console (side menu and
// content area) for everyone else. It follows the session state: a change of role changes the console.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(QWidget *parent = nullptr);
    ~DashboardScreen() override;

    // Whether a role opens the moderation console: present and, lower-cased, "moderator".
    static bool isModeratorRole(const std::optional<QString> &role);

    bool showsModeratorConsole() const { return m_moderator.value_or(false); }
    QWidget *console() const { return m_console; }

private:
    void build();
    QWidget *createModeratorConsole();
    QWidget *createSellerConsole();

    AuthProvider &m_auth;
    QHBoxLayout *m_layout;
    std::optional<bool> m_moderator;
    QPointer<QWidget> m_console;
};
