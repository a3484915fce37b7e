#include "features/profile/presentation/pages/profile_shimmer.h"

#include "core/utils/app_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
QString rgba(const QColor &c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// One block of the outline.
QWidget *block(QWidget *parent, int width, int height, int radius, bool rim = false) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("profileShimmerBlock"));
    frame->setFixedHeight(height);
    if (width > 0)
        frame->setFixedWidth(width);
    frame->setStyleSheet(
        QStringLiteral("#profileShimmerBlock { background-color: ") + rgba(AppColors::whiteAt(0.1)) +
        QStringLiteral("; border-radius: ") + QString::number(radius) + QStringLiteral("px; border: ") +
        (rim ? QStringLiteral("1px solid ") + rgba(AppColors::whiteAt(0.1)) : QStringLiteral("none")) +
        QStringLiteral("; }"));
    return frame;
}

QFrame *glassPanel(QWidget *parent) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("profileShimmerPanel"));
    panel->setProperty("panel", QStringLiteral("glass"));
    panel->setStyleSheet(QStringLiteral("#profileShimmerPanel { border-radius: 12px; }"));
    return panel;
}

// A placeholder panel: a title bar, then `fields` field bars.
QWidget *section(QWidget *parent, int fields) {
    QFrame *panel = glassPanel(parent);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(20, 20, 20, 20);
    box->setSpacing(0);
    box->addWidget(block(panel, 150, 20, 6));
    box->addSpacing(20);
    for (int i = 0; i < fields; ++i) {
        box->addWidget(block(panel, -1, 56, 12, true));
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
    header->addWidget(block(page, 200, 30, 8));
    header->addStretch(1);
    header->addWidget(block(page, 40, 40, 10));
    column->addLayout(header);

    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    auto *left = new QVBoxLayout;
    left->setSpacing(20);
    left->addWidget(section(page, 4));
    left->addWidget(section(page, 6));
    auto *right = new QVBoxLayout;
    right->setSpacing(20);
    QFrame *media = glassPanel(page);
    auto *mediaBox = new QVBoxLayout(media);
    mediaBox->setContentsMargins(20, 20, 20, 20);
    mediaBox->addWidget(block(media, -1, 300, 12));
    right->addWidget(media);
    right->addWidget(block(page, -1, 50, 12));
    right->addStretch(1);
    row->addLayout(left, 3);
    row->addLayout(right, 2);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

} // namespace ProfileShimmer
