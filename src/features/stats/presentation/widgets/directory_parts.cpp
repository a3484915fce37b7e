#include "features/stats/presentation/widgets/directory_parts.h"

#include "core/utils/app_colors.h"
#include "core/widgets/looks/shimmer_block.h"
#include "features/stats/presentation/widgets/directory_assets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace DirectoryParts {

QLabel *addEmptyState(QVBoxLayout *box, QWidget *owner, const QString &iconName, const QString &text,
                      const QString &textObjectName) {
    auto *icon = new QLabel(owner);
    icon->setPixmap(
        DirectoryAssets::icon(iconName, 56, AppColors::whiteAt(0.38), owner->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    auto *label = new QLabel(text, owner);
    label->setObjectName(textObjectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 16pt; background: transparent; color: ") +
                         AppColors::whiteAt(0.54).name(QColor::HexArgb) + QStringLiteral(";"));
    box->addWidget(icon);
    box->addWidget(label);
    return icon;
}

void addShimmerBlocks(QLayout *layout, QWidget *owner, int count, int height, int radius) {
    for (int i = 0; i < count; ++i)
        layout->addWidget(new ShimmerBlock(-1, height, radius, owner));
}

} // namespace DirectoryParts
