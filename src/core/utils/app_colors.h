#pragma once

#include <QColor>
#include <QtMath>

// Colours that many views share. Pages take their colours from here (and from the theme's style-sheet
// classes), never from colour literals of their own.
class AppColors {
public:
    // The translucent fill of panels, cards and input fields: 0xFF2D3E44 at 40 %.
    static inline const QColor glassBackground = QColor(0x2D, 0x3E, 0x44, 102);
    // The same colour opaque: the ground of the chat's panel and dialogs, open drop-down lists and the
    // date range card, which must hide what lies below them.
    static inline const QColor opaqueGlass = QColor(0x2D, 0x3E, 0x44);
    // The bubble of the user's own chat message: teal at 10 %.
    static inline const QColor myMessageBg = QColor(0x00, 0xAD, 0xB5, 26);
    // The bubble of the other party's chat message: white at 5 %.
    static inline const QColor otherMessageBg = QColor(0xFF, 0xFF, 0xFF, 13);

    // The brand's orange: primary actions, the sign-in pages' buttons, accents.
    static inline const QColor brandOrange = QColor(0xEB, 0x62, 0x00);
    // The orange of a chosen region on the statistics page, its rim and its glow.
    static inline const QColor regionOrange = QColor(0xFF, 0x66, 0x00);
    // The selection teal: the chosen entry, focus rims, links, progress.
    static inline const QColor selectionTeal = QColor(0x00, 0xAD, 0xB5);
    // The window's dark ground behind the glass panels.
    static inline const QColor darkGround = QColor(0x0D, 0x1B, 0x1F);
    // Errors and destructive actions; success; warnings.
    static inline const QColor errorRed = QColor(0xF4, 0x43, 0x36);
    static inline const QColor successGreen = QColor(0x4C, 0xAF, 0x50);
    static inline const QColor warningOrange = QColor(0xFF, 0x98, 0x00);
    // The quiet grey of secondary buttons ("No", "Cancel").
    static inline const QColor quietGrey = QColor(0x9E, 0x9E, 0x9E);

    // The moderation console's own pink: its side menu's band and the chosen menu entry.
    static inline const QColor moderatorPink = QColor(0xE9, 0x1E, 0x63);
    // The ground of the moderator's profile review page.
    static inline const QColor reviewGround = QColor(0x1E, 0x28, 0x30);
    // Black at `opacity` (0 to 1): backdrops behind pictures and tags.
    static QColor blackAt(double opacity) {
        return QColor(0, 0, 0, qRound(qBound(0.0, opacity, 1.0) * 255));
    }

    // White at `opacity` (0 to 1): texts, rims and dividers on the dark theme.
    static QColor whiteAt(double opacity) { return QColor(255, 255, 255, qRound(qBound(0.0, opacity, 1.0) * 255)); }
};
