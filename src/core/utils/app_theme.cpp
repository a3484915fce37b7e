#include "core/utils/app_theme.h"

#include "core/utils/app_colors.h"
#include "core/widgets/looks/glass_backdrop.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

QPalette AppTheme::palette() {
    QPalette p;
    const QColor bg(AppColors::opaqueGlass), surf(surface), teal(primary), white(Qt::white);
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, white);
    p.setColor(QPalette::Base, surf);
    p.setColor(QPalette::AlternateBase, bg);
    p.setColor(QPalette::Text, white);
    p.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 61));
    p.setColor(QPalette::Button, surf);
    p.setColor(QPalette::ButtonText, white);
    p.setColor(QPalette::BrightText, QColor(error));
    p.setColor(QPalette::Highlight, teal);
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, teal);
    p.setColor(QPalette::ToolTipBase, QColor(secondary));
    p.setColor(QPalette::ToolTipText, white);
    p.setColor(QPalette::Mid, QColor(255, 255, 255, 31));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 255, 255, 97));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 97));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(255, 255, 255, 97));
    return p;
}

QString AppTheme::styleSheet() {
    // Console pages: a panel is a QFrame with the property panel="glass" (the glass fill over a blurred
    // backdrop, a white rim at 10 %, corners of 12); titles are labels with textStyle "pageTitle"
    // (24 pt bold; "largePageTitle" for the warehouse and statistics pages' 28 pt, "plainPageTitle" for
    // the moderation console's start page in the regular weight) or "sectionTitle". The sign-in pages'
    // titles stand on their white card: "lightGroundTitle", 24 pt bold in black.
    // Input fields: glass fill, white at 12 % outline, teal when focused, red for errors
    // (a field in error carries the dynamic property error=true).
    return QStringLiteral(R"(
QWidget { color: white; font-size: 14pt; }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDateEdit {
    background-color: rgba(45, 62, 68, 102);
    border: 1px solid rgba(255, 255, 255, 31);
    border-radius: 8px;
    padding: 12px 16px;
    color: white;
    selection-background-color: #00ADB5;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDateEdit:focus {
    border: 1px solid #00ADB5;
}
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"] { border: 1px solid #FF5252; }
QLineEdit[error="true"]:focus, QTextEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus {
    border: 2px solid #FF5252;
}
QLabel[role="fieldError"] { color: #FF5252; font-size: 12pt; }
QPushButton {
    background-color: #00ADB5;
    color: white;
    border: none;
    border-radius: 8px;
    padding: 12px 24px;
}
QPushButton:disabled { background-color: rgba(128, 128, 128, 77); color: rgba(255, 255, 255, 97); }
QLabel[textStyle="bodyMedium"] { font-size: 14pt; color: rgba(255, 255, 255, 179); }
QLabel[textStyle="labelSmall"] { font-size: 12pt; color: rgba(255, 255, 255, 138); }
QFrame[panel="glass"] {
    background-color: rgba(45, 62, 68, 102);
    border: 1px solid rgba(255, 255, 255, 26);
    border-radius: 12px;
}
QLabel[textStyle="pageTitle"] { font-size: 24pt; font-weight: bold; color: white; background: transparent; }
QLabel[textStyle="plainPageTitle"] { font-size: 24pt; color: white; background: transparent; }
QLabel[textStyle="lightGroundTitle"] {
    font-size: 24pt; font-weight: bold; color: black; background: transparent;
}
QLabel[textStyle="largePageTitle"] { font-size: 28pt; font-weight: bold; color: white; background: transparent; }
QLabel[textStyle="sectionTitle"] { font-size: 16pt; font-weight: bold; color: white; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: rgba(255, 255, 255, 31); }
QToolTip { background-color: #393E46; color: white; border: 1px solid rgba(255, 255, 255, 31); }
)");
}

void AppTheme::apply(QApplication &app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(palette());
    app.setStyleSheet(styleSheet());
    GlassBackdrop::install(app);
}
