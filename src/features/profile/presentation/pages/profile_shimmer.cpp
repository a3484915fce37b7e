/*
 * Builds the profile page's loading placeholder as a tree of ShimmerBlocks in the page's shape. At
 * the top is a header with a title block and a square button block. Below it, a row is split 3 :
 * 2: the left column holds two glass panels of field bars, and the right column holds a square
 * media block over a button bar. The panels carry the same "panel" property as the real page's
 * panels. The returned page belongs to the given parent.
 */
#include "features/profile/presentation/pages/profile_shimmer.h"

#include "core/utils/app_colors.h"
#include "core/widgets/looks/shimmer_block.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// The media placeholder: as high as it is wide.
class SquareShimmer : public ShimmerBlock {
public:
    explicit SquareShimmer(QWidget *parent)
        : ShimmerBlock(-1, -1, 12, parent) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setObjectName(QStringLiteral("profileShimmerMedia"));
    }
    // Returning true here, as well as in the size policy, lets the layout ask heightForWidth, so a
    // block 260 wide becomes 260 high.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {300, 300}; }
};

QFrame *glassPanel(QWidget *parent) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("profileShimmerPanel"));
    panel->setProperty("panel", QStringLiteral("glass"));
    return panel;
}

// A placeholder panel: a 150 × 20 title bar, then `fields` framed field bars, each followed by 20.
QWidget *section(QWidget *parent, int fields) {
    QFrame *panel = glassPanel(parent);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(20, 20, 20, 20);
    // Zero spacing, so the only gaps are the explicit 20-pixel spacings added after each block.
    box->setSpacing(0);
    box->addWidget(new ShimmerBlock(150, 20, 6, panel));
    box->addSpacing(20);
    for (int i = 0; i < fields; ++i) {
        auto *bar = new ShimmerBlock(-1, 56, 12, panel);
        bar->setRim(AppColors::whiteAt(0.1));
        box->addWidget(bar);
        box->addSpacing(20);
    }
    return panel;
}
} // namespace

namespace ProfileShimmer {

QWidget *build(QWidget *parent) {
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("profileShimmer"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto *header = new QHBoxLayout;
    header->addWidget(new ShimmerBlock(200, 30, 8, page));
    header->addStretch(1);
    header->addWidget(new ShimmerBlock(40, 40, 10, page));
    column->addLayout(header);

    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    auto *left = new QVBoxLayout;
    left->setSpacing(20);
    left->addWidget(section(page, 4));
    left->addWidget(section(page, 6));
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->setSpacing(20);
    QFrame *media = glassPanel(page);
    auto *mediaBox = new QVBoxLayout(media);
    mediaBox->setContentsMargins(20, 20, 20, 20);
    mediaBox->addWidget(new SquareShimmer(media));
    right->addWidget(media);
    right->addWidget(new ShimmerBlock(-1, 50, 12, page));
    right->addStretch(1);
    // Stretch factors 3 and 2 match the form's two parts, so the outline sits where the form will
    // appear.
    row->addLayout(left, 3);
    row->addLayout(right, 2);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

} // namespace ProfileShimmer
