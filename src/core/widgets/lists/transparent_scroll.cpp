/*
 * Builds a named, frameless QScrollArea with no horizontal bar, whose content widget resizes with
 * it and whose area and viewport paint no background, so the parent's ground shows through.
 */
#include "core/widgets/lists/transparent_scroll.h"

#include <QScrollArea>

QScrollArea *transparentScroll(const QString &objectName, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}
