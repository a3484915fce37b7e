#pragma once

#include <QColor>
#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

class QWidget;

// Notices at the foot of the window and the yes/no confirmation dialog.
//
// A notice floats above everything in the context's window, 16 from its edges: an icon and the text on
// the kind's colour. One notice at a time per window: a new one replaces the one shown. It goes by
// itself after its time (error 4 s, the others 3 s) or when it is dragged away sideways.
// How a confirmation dialog looks: its card's fill, whether the card has a faint white rim, the object
// name of the dialog (its parts are named after it: "<name>Card", "<name>Title", "<name>Content",
// "<name>No", "<name>Confirm"), and the label of its "No" button (empty: `core.no`).
struct ConfirmDialogLook {
    QColor cardColor = QColor(0x37, 0x4D, 0x54);
    bool rim = false;
    QString objectName = QStringLiteral("confirmDialog");
    QString noLabel;
};

class MessageHelper {
public:
    using ConfirmLook = ConfirmDialogLook;
    // The look of the consoles' sign-out question: the glass colour, nearly opaque, with a rim.
    static ConfirmLook signOutLook();

    enum class NoticeKind { error, warning, success, info };

    static void showError(QWidget *context, const QString &text);
    static void showWarning(QWidget *context, const QString &text);
    static void showSuccess(QWidget *context, const QString &text);
    static void showInfo(QWidget *context, const QString &text);

    // A modal dialog over the context's window with the title, the content and the buttons "No" and the
    // confirm label. True only when the confirm button closed it; the escape key, a click outside the
    // dialog, "No" and the end of the context or its window give false.
    static QCoro::Task<bool> showConfirmDialog(QWidget *context, QString title, QString content,
                                               QString confirmLabel, ConfirmLook look = {});

    // The notice the context's window shows now, or null.
    static QWidget *currentNotice(QWidget *context);

    // Texts longer than this (a server's message can be megabytes) are shown cut to their first
    // kMaxShownChars characters and an ellipsis; laying out the whole text would freeze the window.
    static constexpr qsizetype kMaxShownChars = 1000;
    static QString shownText(const QString &text);

    // The time a notice of the kind stays.
    static std::chrono::milliseconds durationOf(NoticeKind kind);

private:
    static void _showSnackBar(QWidget *context, NoticeKind kind, const QColor &color, const QString &text,
                              std::chrono::milliseconds duration = std::chrono::milliseconds(3000));
};
