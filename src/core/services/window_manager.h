#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

struct WindowOptions {
    QSize size;
    bool center = true;
    QSize minimumSize;
    QString title;
};

// The desktop window of the application: its first size, place, limits and title, and the show sequence.
class WindowManager {
public:
    // Gives false when the platform offers no window to manage.
    static QCoro::Task<bool> ensureInitialized(QWidget *window);

    // Once the native window is ready: leaves full-screen, maximised and minimised states, applies the
    // options in order, then runs onShow. Returns at once.
    static void waitUntilReadyToShow(QWidget *window, WindowOptions options, std::function<void()> onShow);

    // The show callback of the application: show, focus, maximise.
    static void showFocusedMaximized(QWidget *window);
};
