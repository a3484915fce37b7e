#pragma once

#include <QString>

class QLabel;
class QLayout;
class QVBoxLayout;
class QWidget;

// Small builders the directory pages share.
namespace DirectoryParts {
// The empty state's dimmed 56 px picture over its text, added to `box` of `owner`; gives the picture.
QLabel *addEmptyState(QVBoxLayout *box, QWidget *owner, const QString &iconName, const QString &text,
                      const QString &textObjectName);
// Adds `count` loading blocks to `layout` of `owner`: `height` high (-1: as the layout makes them),
// rounded by `radius`.
void addShimmerBlocks(QLayout *layout, QWidget *owner, int count, int height, int radius);
} // namespace DirectoryParts
