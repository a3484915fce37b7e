#include "features/moderator/presentation/widgets/ratio_grid.h"

RatioGrid::RatioGrid(int columns, int spacing, double ratio, QWidget *parent)
    : WindowedGrid(Shape{columns, spacing, spacing, ratio, 0}, parent) {}
