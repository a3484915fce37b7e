#include "core/services/window_manager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

QCoro::Task<bool> WindowManager::ensureInitialized(QWidget *window) {
    co_return window != nullptr &&QGuiApplication::primaryScreen() != nullptr;
}

namespace {
// Runs a function on the next turn of the event loop, ahead of the events already waiting there (the
// desktop services' set-up posts its own while start-up goes on). Lives as a child of the window, so
// nothing runs once the window is gone.
class _NextTurn : public QObject {
public:
    _NextTurn(QObject *parent, std::function<void()> run)
        : QObject(parent)
        , m_run(std::move(run)) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }

protected:
    bool event(QEvent *event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        const std::function<void()> run = std::move(m_run);
        deleteLater();
        run();
        return true;
    }

private:
    std::function<void()> m_run;
};
} // namespace

void WindowManager::waitUntilReadyToShow(QWidget *window, WindowOptions options,
                                         std::function<void()> onShow) {
    QPointer<QWidget> target(window);
    new _NextTurn(window, [target, options, onShow] {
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
