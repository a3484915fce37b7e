#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The icons of the warehouse and orders pages ("download", "picture_as_pdf", "search", "calendar",
// "close", "edit", "delete", "inbox"), drawn in a colour.
QPixmap warehousePixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon warehouseIcon(const QString &name, int size, const QColor &color);
