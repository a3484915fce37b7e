#pragma once

#include "core/router/navigator.h"

#include <QPointer>
#include <memory>

class AuthProvider;

// The application's paths, their pages and the sign-in guard.
class AppRouter {
public:
    // The navigator of the router built last; through it a closing page still reaches the root navigator.
    static QPointer<Navigator> rootNavigatorKey;

    static constexpr const char *initialLocation = "/";

    // A new router: the route table, the guard, re-run whenever the session state notifies.
    static std::unique_ptr<Navigator> createRouter(AuthProvider &auth);

    // The path to show instead of `path`, or nothing to stay.
    static std::optional<QString> guard(bool signedIn, const QString &path);

    // Whether a signed-out user may see the path.
    static bool isOpenPath(const QString &path);

    // The data passed along: the phone of "/verify" and the reset route (empty when absent), and whether
    // "/product/add" was given the product to edit.
    static QString phoneOf(const QVariantMap &data);
    static bool hasProduct(const QVariantMap &data);

private:
    static QWidget *buildPage(const QString &path, const QVariantMap &data);
};
