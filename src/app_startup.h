#pragma once

#include "core/services/window_manager.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class AuthProvider;
class MainWindow;
class MyApp;
class Providers;

// Everything start-up makes, torn down in the reverse order.
struct AppContext {
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<Providers> providers;
    std::unique_ptr<MainWindow> window;
    QPointer<MyApp> root;

    AppContext();
    ~AppContext();
};

class AppStartup {
public:
    // Runs the start-up steps in their order and ends with the root view running in the window.
    static QCoro::Task<> run(AppContext &context);

    // The window's options: first size 1000 x 800, centred, the same minimum, the title.
    static WindowOptions windowOptions();

    // Registers the seven shared state objects, in their order.
    static void registerStateObjects(Providers &providers, AuthProvider &auth);

    // Quitting: waits until the credential writes already started have reached the store (a sign-out
    // just before must not be undone at the next start), at most `limit`, then runs `quit`.
    static QCoro::Task<> quitAfterPendingWrites(std::chrono::milliseconds limit, std::function<void()> quit);

    // The end of the run, while the application object still exists: requests still running end, the
    // window and the state objects go, then the service client.
    static void shutDown(AppContext &context);
};
