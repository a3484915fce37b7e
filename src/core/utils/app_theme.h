#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

// The one dark theme of the application: a Fusion palette plus one style sheet.
class AppTheme {
public:
    static constexpr QRgb primary = 0xFF00ADB5;
    static constexpr QRgb secondary = 0xFF393E46;
    static constexpr QRgb error = 0xFFFF5252;
    static constexpr QRgb surface = 0xFF374D54;

    static QPalette palette();
    static QString styleSheet();
    static void apply(QApplication &app);
};
