#include "core/widgets/notices/overlay_sweep.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace {

// Whether `widget` belongs to `window`: the window itself, or a widget whose parent chain reaches it
// (also across the windows and popups opened from it).
bool belongsTo(const QWidget *widget, const QWidget *window) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == window)
            return true;
    }
    return false;
}

void takeDown(QWidget *widget) {
    QPointer<QWidget> held(widget);
    // A dialog ends as a refusal: a question's caller hears "no", a picker's caller nothing chosen.
    if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
        dialog->reject();
    if (!held)
        return;
    widget->hide();
    widget->deleteLater();
}

} // namespace

void OverlaySweep::closeAll(QWidget *pages) {
    if (!pages)
        return;
    QWidget *window = pages->window();
    QWidget *root = pages;
    while (root->parentWidget() && root->parentWidget() != window)
        root = root->parentWidget();

    QToolTip::hideText();
    // Popups and windows of their own opened from the window's widgets (a message's menu, a list's drop-down)
    // are top-level: hiding their parent does not hide them.
    QList<QPointer<QWidget>> taken;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != window && top->isVisible() && belongsTo(top->parentWidget(), window))
            taken.append(top);
    }
    // What the window hosts beside its root view: the overlays of every page are its children.
    if (root != window) {
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child != root)
                taken.append(child);
        }
    }
    for (const QPointer<QWidget> &widget : std::as_const(taken)) {
        if (widget)
            takeDown(widget);
    }
}
