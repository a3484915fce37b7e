#pragma once

// Where a window's content does not fit its width: a part that its layout gives less width than the
// part needs (its minimum, as the layout reads it), or a scroll area that never scrolls sideways whose
// content is wider than its view. Either way the user sees the part cut at an edge. Each fault is
// reported at the outermost part that is short, followed down to the innermost part short of width
// (the one most short at each level), so the message names what does not fit and by how much.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

struct WidthFault {
    QStringList path; // outermost part first
    int needed = 0;   // of the outermost part
    int given = 0;
    int innerNeeded = 0; // of the last part of the path
    int innerGiven = 0;

    QString text() const {
        QString line = path.join(QStringLiteral(" > ")) + QStringLiteral(": needs ") + QString::number(needed) +
                       QStringLiteral(" pixels, has ") + QString::number(given);
        if (path.size() > 1)
            line += QStringLiteral(" (") + path.last() + QStringLiteral(" needs ") +
                    QString::number(innerNeeded) + QStringLiteral(", has ") + QString::number(innerGiven) +
                    QStringLiteral(")");
        return line;
    }
};

namespace width_check {

inline QString nameOf(const QWidget *widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// The layout item that places `widget` in its parent's layout, nested layouts included, or null.
inline QLayoutItem *itemIn(QLayout *layout, const QWidget *widget) {
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return item;
        if (QLayoutItem *inner = itemIn(item->layout(), widget))
            return inner;
    }
    return nullptr;
}

inline QLayoutItem *itemOf(const QWidget *widget) {
    return widget->parentWidget() ? itemIn(widget->parentWidget()->layout(), widget) : nullptr;
}

// How much width a shown part lacks: as its layout places it, or as a scroll area without a sideways
// scroll bar shows its content. 0 when it fits.
inline int shortfall(const QWidget *widget, int *needed, int *given) {
    if (const auto *scroll = qobject_cast<const QScrollArea *>(widget)) {
        if (scroll->widget() && scroll->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            scroll->widget()->isVisibleTo(scroll)) {
            *needed = scroll->widget()->width();
            *given = scroll->viewport()->width();
            if (*needed > *given)
                return *needed - *given;
        }
    }
    if (QLayoutItem *item = itemOf(widget)) {
        *needed = item->minimumSize().width();
        *given = widget->width();
        return qMax(0, *needed - *given);
    }
    return 0;
}

inline QList<QWidget *> shownChildren(const QWidget *widget) {
    QList<QWidget *> list;
    for (QObject *child : widget->children()) {
        auto *part = qobject_cast<QWidget *>(child);
        if (part && !part->isWindow() && part->isVisible())
            list.append(part);
    }
    return list;
}

inline void follow(QWidget *widget, WidthFault &fault) {
    for (;;) {
        QWidget *worst = nullptr;
        int worstShort = 0, worstNeeded = 0, worstGiven = 0;
        QList<QWidget *> children = shownChildren(widget);
        // A scroll area's content stands in the scroll area's place.
        if (auto *scroll = qobject_cast<QScrollArea *>(widget); scroll && scroll->widget())
            children = shownChildren(scroll->widget());
        for (QWidget *child : children) {
            int needed = 0, given = 0;
            // Inside a scroll area's content, a part is short of the view's width, not of the content's.
            int lack = shortfall(child, &needed, &given);
            if (auto *scroll = qobject_cast<QScrollArea *>(widget); scroll && lack == 0 && itemOf(child)) {
                needed = itemOf(child)->minimumSize().width();
                given = scroll->viewport()->width();
                lack = qMax(0, needed - given);
            }
            if (lack > worstShort) {
                worst = child;
                worstShort = lack;
                worstNeeded = needed;
                worstGiven = given;
            }
        }
        if (!worst)
            return;
        fault.path.append(nameOf(worst));
        fault.innerNeeded = worstNeeded;
        fault.innerGiven = worstGiven;
        widget = worst;
    }
}

inline void collect(QWidget *widget, QList<WidthFault> &faults) {
    for (QWidget *child : shownChildren(widget)) {
        int needed = 0, given = 0;
        if (shortfall(child, &needed, &given) > 0) {
            WidthFault fault;
            fault.path.append(nameOf(child));
            fault.needed = fault.innerNeeded = needed;
            fault.given = fault.innerGiven = given;
            follow(child, fault);
            faults.append(fault);
            continue;
        }
        collect(child, faults);
    }
}

} // namespace width_check

// Every part of the shown window that is short of width, once pending layouts have run.
inline QList<WidthFault> widthFaults(QWidget *window) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    QList<WidthFault> faults;
    width_check::collect(window, faults);
    return faults;
}
