/*
 * Shows one status bar along the foot of a window and finds it again later. show() looks up the
 * window through OverlayDialog::hostFor, takes the current bar out of play, and builds a new one
 * as a direct child of that window. current() recognises a live bar only by its object name and
 * its visibility. The bar watches its window's resize events to stay pinned to the bottom edge. A
 * one-shot timer closes success and error bars, and the delete-on-close attribute then frees them.
 */
#include "core/widgets/notices/snackbar.h"

#include "core/utils/app_clock.h"
#include "core/widgets/notices/overlay_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {
// current() searches by this object name, so a bar whose name is cleared no longer counts as the
// window's bar.
const char *const kBarName = "snackbar";

// Gives the value of the snackbarKind property; progress, and any value outside the enum, fall
// through to "progress".
QString kindName(Snackbar::Kind kind) {
    switch (kind) {
    case Snackbar::Kind::success:
        return QStringLiteral("success");
    case Snackbar::Kind::error:
        return QStringLiteral("error");
    case Snackbar::Kind::progress:
        break;
    }
    return QStringLiteral("progress");
}

// Green and red of the Material palette, as the toolkit's bars use them; progress on the dark grey.
QString fillOf(Snackbar::Kind kind) {
    switch (kind) {
    case Snackbar::Kind::success:
        return QStringLiteral("#4CAF50");
    case Snackbar::Kind::error:
        return QStringLiteral("#F44336");
    case Snackbar::Kind::progress:
        break;
    }
    return QStringLiteral("#323232");
}
} // namespace

Snackbar::Snackbar(QWidget *host, Kind kind, const QString &text)
    : QFrame(host)
    , m_host(host)
    , m_kind(kind)
    , m_label(new QLabel(this))
    , m_timer(new QTimer(this)) {
    setObjectName(QString::fromLatin1(kBarName));
    setProperty("snackbarKind", kindName(kind));
    // Whether the timer closes the bar or dismissProgress does, closing it also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QFrame#snackbar { background-color: ") + fillOf(kind) +
                  QStringLiteral("; border: none; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 14, 24, 14);
    m_label->setObjectName(QStringLiteral("snackbarText"));
    // Plain text, so any markup inside a message is shown as it is written.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setText(text);
    m_label->setStyleSheet(QStringLiteral("color: white; font-size: 14pt; background: transparent;"));
    row->addWidget(m_label, 1);
    setAccessibleName(text);

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::close);
    // A progress bar's timer is never started, so it stays until show() replaces it or
    // dismissProgress() closes it.
    if (kind != Kind::progress)
        AppClock::start(*m_timer, std::chrono::milliseconds(kDurationMs));

    // Following the window's resizes keeps the bar at the bottom and as wide as the window.
    host->installEventFilter(this);
    // The bar is placed before it is shown, so its first frame already sits at the bottom edge.
    place();
    QFrame::show();
    // Lifts the bar above the window's other children, so the pages cannot cover it.
    raise();
}

Snackbar *Snackbar::show(QWidget *context, Kind kind, const QString &text) {
    QWidget *host = OverlayDialog::hostFor(context);
    if (!host)
        return nullptr;
    if (Snackbar *old = current(context)) {
        // The name is cleared first, so current() stops returning the old bar at once, before its
        // deferred deletion runs.
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    return new Snackbar(host, kind, text);
}

Snackbar *Snackbar::current(QWidget *context) {
    QWidget *host = OverlayDialog::hostFor(context);
    if (!host)
        return nullptr;
    const auto bars =
        host->findChildren<Snackbar *>(QString::fromLatin1(kBarName), Qt::FindDirectChildrenOnly);
    for (Snackbar *bar : bars) {
        if (bar->isVisible())
            return bar;
    }
    return nullptr;
}

void Snackbar::dismissProgress(QWidget *context) {
    Snackbar *bar = current(context);
    if (bar && bar->kind() == Kind::progress)
        bar->close();
}

QString Snackbar::text() const {
    return m_label->text();
}

bool Snackbar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void Snackbar::place() {
    const int w = m_host->width();
    // heightForWidth accounts for the wrapped text. For example, in an 800 × 600 window with h =
    // 50, the bar covers x 0 to 800 and y 550 to 600.
    const int h = qMax(heightForWidth(w), sizeHint().height());
    setGeometry(0, m_host->height() - h, w, h);
}
