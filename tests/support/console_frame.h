#pragma once

// The frame pages are pictured and measured in: the console's own window with its own options (first
// size 1000 x 800, the same minimum), set by the window's own sequence, shown but not maximised, as a
// user gets it on restoring the window. A page too wide for it is cut at the window's edge, as in the
// running console, instead of widening a plain test widget.

#include "app_startup.h"
#include "core/services/window_manager.h"
#include "main_window.h"

#include <QPointer>
#include <QTest>
#include <memory>

inline std::unique_ptr<MainWindow> makeConsoleFrame() {
    auto window = std::make_unique<MainWindow>();
    QPointer<MainWindow> shown(window.get());
    WindowManager::waitUntilReadyToShow(window.get(), AppStartup::windowOptions(), [shown] {
        if (shown)
            shown->show();
    });
    // The sequence runs on the next turn of the event loop; the caller checks that the window is shown.
    if (!QTest::qWaitFor([&] { return window->isVisible(); }, 2000))
        qWarning("the console's window was not shown");
    return window;
}
