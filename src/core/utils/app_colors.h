#pragma once

#include <QColor>

// Colours that many views share.
class AppColors {
public:
    // The translucent fill of panels, cards and input fields: 0xFF2D3E44 at 40 %.
    static inline const QColor glassBackground = QColor(0x2D, 0x3E, 0x44, 102);
    // The bubble of the user's own chat message: teal at 10 %.
    static inline const QColor myMessageBg = QColor(0x00, 0xAD, 0xB5, 26);
    // The bubble of the other party's chat message: white at 5 %.
    static inline const QColor otherMessageBg = QColor(0xFF, 0xFF, 0xFF, 13);
};
