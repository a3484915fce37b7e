#pragma once

#include <QString>

class QScrollArea;
class QWidget;

// A vertical scroll area without frame, ground or horizontal bar, over the page's own background; its
// content grows with it (widget resizable).
QScrollArea *transparentScroll(const QString &objectName, QWidget *parent = nullptr);
