#pragma once

#include "core/widgets/lists/windowed_grid.h"

// A grid of equal cells in a fixed number of columns, each cell `ratio` times as wide as high, with the
// same gap between rows and columns. Its height follows its width, so it scrolls with the page around
// it and never by itself. Cards added one by one are all kept; a long list given as a source keeps only
// the cards near the view (WindowedGrid).
class RatioGrid : public WindowedGrid {
    Q_OBJECT
public:
    RatioGrid(int columns, int spacing, double ratio, QWidget *parent = nullptr);
};
