#pragma once

class QWidget;

// The profile page's loading placeholder: the page's outline in shimmering blocks.
namespace ProfileShimmer {
QWidget *build(QWidget *parent);
} // namespace ProfileShimmer
