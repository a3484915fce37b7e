#pragma once

#include "core/utils/app_colors.h"

#include <QColor>

// The chat page's own colours, beside the shared ones of AppColors (its panel and dialogs stand on
// AppColors::opaqueGlass).
namespace ChatPalette {
// The message menu.
inline const QColor menu = QColor(0x1F, 0x2C, 0x30);
// The deep teal of the conversation list's search field and chosen row.
inline const QColor deepTeal = QColor(0x0A, 0x6A, 0x78);
// The double tick of a read message.
inline const QColor readTick = QColor(0x21, 0x96, 0xF3);
// The "translating" mark.
inline const QColor translating = QColor(0xFF, 0x98, 0x00);
} // namespace ChatPalette
