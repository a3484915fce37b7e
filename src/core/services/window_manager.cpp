#include "core/services/window_manager.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

QCoro::Task<bool> WindowManager::ensureInitialized(QWidget *window) {
    co_return window != nullptr &&QGuiApplication::primaryScreen() != nullptr;
}

void WindowManager::waitUntilReadyToShow(QWidget *window, WindowOptions options,
                                         std::function<void()> onShow) {
    QPointer<QWidget> target(window);
    QTimer::singleShot(0, window, [target, options, onShow] {
        if (!target)
            return;
        target->winId(); // the native window exists from here on
        Qt::WindowStates states = target->windowState();
        states &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
        target->setWindowState(states);
        target->resize(options.size);
        if (options.center) {
            if (QScreen *screen = target->screen() ? target->screen() : QGuiApplication::primaryScreen()) {
                QRect frame(QPoint(), options.size);
                frame.moveCenter(screen->availableGeometry().center());
                target->move(frame.topLeft());
            }
        }
        target->setMinimumSize(options.minimumSize);
        target->setWindowTitle(options.title);
        if (onShow)
            onShow();
    });
}

void WindowManager::showFocusedMaximized(QWidget *window) {
    window->show();
    window->activateWindow();
    window->raise();
    window->showMaximized();
}
