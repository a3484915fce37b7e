#pragma once

#include "core/providers/change_notifier.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The session's shared state: whether the user counts as signed in, the role, the last error text.
class AuthProvider : public ChangeNotifier {
    Q_OBJECT
public:
    explicit AuthProvider(QObject *parent = nullptr);

    bool isAuthenticated() const { return m_isAuthenticated; }
    std::optional<QString> role() const { return m_role; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    void setAuthenticated(bool value);

    // The role becomes the stored `user_role` (none when nothing is stored), then notifies.
    QCoro::Task<> loadUserRole();

private:
    bool m_isAuthenticated = false;
    std::optional<QString> m_role;
    std::optional<QString> m_errorMessage;
};
