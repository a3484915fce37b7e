#pragma once

#include <QPointer>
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

    // Registers the seven shared state objects, in their order.
    static void registerStateObjects(Providers &providers, AuthProvider &auth);
};
