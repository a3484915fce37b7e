#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QTimer;

// The bar at the foot of the window that reports how a file export ended: its text alone on green
// (saved) or red (failed), across the window's width. While an export is still being built a neutral
// bar says so until the outcome replaces it. One bar per window: a new one replaces the one shown.
class Snackbar : public QFrame {
    Q_OBJECT
public:
    enum class Kind { success, error, progress };

    // Shows the bar in the window of `context`; null when there is no context. A progress bar stays
    // until replaced or dismissed; the others go by themselves after `kDurationMs` on the clock.
    static Snackbar *show(QWidget *context, Kind kind, const QString &text);
    // The bar the context's window shows now, or null.
    static Snackbar *current(QWidget *context);
    // Removes the context's progress bar, when one is shown.
    static void dismissProgress(QWidget *context);

    static constexpr int kDurationMs = 4000;

    Kind kind() const { return m_kind; }
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Snackbar(QWidget *host, Kind kind, const QString &text);
    void place();

    QWidget *m_host;
    Kind m_kind;
    QLabel *m_label;
    QTimer *m_timer;
};
