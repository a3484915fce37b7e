#pragma once

// Where a window's content does not fit its width, and where it fits but no longer serves (the "usable"
// rules at the end of this file).
//
// Not fitting: a part that its layout gives less width than the
// part needs (its minimum, as the layout reads it), or a scroll area that never scrolls sideways whose
// content is wider than its view. Either way the user sees the part cut at an edge. Each fault is
// reported at the outermost part that is short, followed down to the innermost part short of width
// (the one most short at each level), so the message names what does not fit and by how much.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolButton>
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

// ---- usable -------------------------------------------------------------------------------------------
// A page can fit its width by giving a part so little room that it no longer works. These rules find that:
// - a text field keeps room for about eight characters of its own font;
// - two columns keep the proportion their row gives them, within 2 pixels;
// - a table's header and rows draw their columns on the same edges. A part drawing columns says so with
//   two properties: "columnGroup" (a name its header and rows share) and "columnEdges" (a list of the x
//   positions of its columns' edges, in its own coordinates).
// Each rule gives one line per fault, naming the part and its widths.

namespace width_check {

constexpr int kLeastTextChars = 8;

// The width a line edit leaves for its text: its contents box (the style sheet's border and padding
// taken off), less the text margins and the action icons placed inside it.
inline int textRoom(const QLineEdit *edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    QRect box = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    int left = box.left() + margins.left();
    int right = box.right() - margins.right();
    for (QObject *child : edit->children()) {
        const auto *icon = qobject_cast<const QToolButton *>(child);
        if (!icon || !icon->isVisibleTo(edit))
            continue;
        if (icon->geometry().center().x() < edit->width() / 2)
            left = qMax(left, icon->geometry().right() + 1);
        else
            right = qMin(right, icon->geometry().left() - 1);
    }
    return right - left + 1;
}

inline int leastTextRoom(const QWidget *field) {
    return QFontMetrics(field->font()).averageCharWidth() * kLeastTextChars;
}

inline QString fieldName(const QWidget *field) {
    QString name = nameOf(field);
    if (name == QLatin1String("QLineEdit") && field->parentWidget())
        name = nameOf(field->parentWidget()) + QStringLiteral(" > ") + name;
    return name;
}

} // namespace width_check

// Every shown text field of the window with less room than about eight characters need.
inline QStringList crampedFields(QWidget *window) {
    QStringList faults;
    for (QWidget *part : window->findChildren<QWidget *>()) {
        if (!part->isVisible() || part->window() != window)
            continue;
        int room = -1;
        if (const auto *edit = qobject_cast<const QLineEdit *>(part))
            room = width_check::textRoom(edit);
        else if (qobject_cast<const QTextEdit *>(part) || qobject_cast<const QPlainTextEdit *>(part))
            room = static_cast<const QAbstractScrollArea *>(part)->viewport()->width();
        if (room < 0)
            continue;
        const int least = width_check::leastTextRoom(part);
        if (room < least)
            faults.append(width_check::fieldName(part) + QStringLiteral(" leaves ") + QString::number(room) +
                          QStringLiteral(" pixels for its text, needs ") + QString::number(least));
    }
    return faults;
}

// Two shown parts named `first` and `second` whose widths are not a : b within 2 pixels; the empty text
// when they are (or a part is missing, which the caller checks).
inline QString proportionFault(QWidget *window, const QString &first, const QString &second, int a, int b) {
    auto *one = window->findChild<QWidget *>(first);
    auto *two = window->findChild<QWidget *>(second);
    if (!one || !two || !one->isVisible() || !two->isVisible())
        return first + QStringLiteral(" or ") + second + QStringLiteral(" is not shown");
    const int total = one->width() + two->width();
    const double expected = double(total) * a / (a + b);
    if (qAbs(one->width() - expected) <= 2.0)
        return {};
    return first + QStringLiteral(" and ") + second + QStringLiteral(" are ") + QString::number(one->width()) +
           QStringLiteral(" and ") + QString::number(two->width()) + QStringLiteral(" pixels, not ") +
           QString::number(a) + QStringLiteral(" : ") + QString::number(b);
}

// The column edges of every shown table part, in the window's coordinates, by their group.
inline QMap<QString, QList<std::pair<QString, QList<double>>>> columnEdgesByGroup(QWidget *window) {
    QMap<QString, QList<std::pair<QString, QList<double>>>> groups;
    for (QWidget *part : window->findChildren<QWidget *>()) {
        const QString group = part->property("columnGroup").toString();
        if (group.isEmpty() || !part->isVisible())
            continue;
        QList<double> edges;
        for (const QVariant &x : part->property("columnEdges").toList())
            edges.append(part->mapTo(window, QPointF(x.toDouble(), 0)).x());
        groups[group].append({width_check::nameOf(part), edges});
    }
    return groups;
}

// Every table whose header and rows do not share their column edges (within a pixel).
inline QStringList driftingColumns(QWidget *window) {
    QStringList faults;
    const auto groups = columnEdgesByGroup(window);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const auto &parts = it.value();
        QStringList named; // one line for each part's name: the rows of a table drift alike
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (named.contains(parts.at(i).first))
                continue;
            const QList<double> &first = parts.first().second;
            const QList<double> &other = parts.at(i).second;
            if (first.size() != other.size()) {
                faults.append(it.key() + QStringLiteral(": ") + parts.first().first + QStringLiteral(" has ") +
                              QString::number(first.size()) + QStringLiteral(" edges, ") + parts.at(i).first +
                              QStringLiteral(" ") + QString::number(other.size()));
                continue;
            }
            double worst = 0;
            qsizetype at = 0;
            for (qsizetype e = 0; e < first.size(); ++e) {
                if (qAbs(first.at(e) - other.at(e)) > worst) {
                    worst = qAbs(first.at(e) - other.at(e));
                    at = e;
                }
            }
            if (worst > 1.0) {
                named.append(parts.at(i).first);
                faults.append(it.key() + QStringLiteral(": edge ") + QString::number(at) + QStringLiteral(" of ") +
                              parts.at(i).first + QStringLiteral(" stands ") + QString::number(worst, 'f', 1) +
                              QStringLiteral(" pixels from ") + parts.first().first + QStringLiteral("'s"));
            }
        }
    }
    return faults;
}
