#include "features/product/presentation/widgets/product_form_parts.h"

#include "core/widgets/looks/shimmer_block.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtMath>

namespace ProductFormParts {

int buttonWidth(const QString &text, int width) {
    QFont font;
    font.setPointSizeF(14);
    font.setBold(true);
    // The button leaves its text its width less 48; no more, so that a long text in a narrow column
    // widens the column no more than the text needs.
    return qMax(width, qCeil(QFontMetricsF(font).horizontalAdvance(text)) + 48);
}

QFrame *panel(QWidget *parent, const QString &objectName, bool glass) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    if (glass) {
        frame->setProperty("panel", QStringLiteral("glass"));
    } else {
        frame->setStyleSheet(
            QStringLiteral("#") + objectName +
            QStringLiteral(" { background: transparent; border: 1px solid rgba(255, 255, 255, 61);"
                           " border-radius: 12px; }"));
    }
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    return frame;
}

QWidget *shimmerLoading(QWidget *parent) {
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("productShimmer"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ShimmerBlock(200, 30, 8, page));
    column->addSpacing(20);
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    row->addWidget(new ShimmerBlock(-1, 400, 12, page), 1, Qt::AlignTop);
    auto *fields = new QVBoxLayout;
    fields->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        fields->addWidget(new ShimmerBlock(100, 15, 4, page));
        fields->addSpacing(8);
        fields->addWidget(new ShimmerBlock(-1, 50, 8, page));
        fields->addSpacing(20);
    }
    row->addLayout(fields, 1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

} // namespace ProductFormParts
