#include "core/widgets/notices/overlay_dialog.h"

#include "main_window.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>

QWidget *OverlayDialog::hostFor(QWidget *context) {
    if (!context)
        return nullptr;
    if (MainWindow *main = MainWindow::of(context))
        return main;
    return context->window();
}

OverlayDialog::OverlayDialog(QWidget *host, const QColor &barrier)
    : QDialog(host)
    , m_host(host)
    , m_barrier(barrier) {
    // A child of the window rather than a window of its own: it covers the window and follows it.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(40, 24, 40, 24);
    connect(this, &QDialog::finished, this, [this] {
        hide();
        deleteLater();
    });
    if (host)
        host->installEventFilter(this);
    fitHost();
}

void OverlayDialog::setCard(QWidget *card, Qt::Alignment alignment) {
    m_card = card;
    static_cast<QGridLayout *>(layout())->addWidget(card, 0, 0, alignment);
}

void OverlayDialog::fitHost() {
    if (m_host)
        setGeometry(m_host->rect());
}

void OverlayDialog::showEvent(QShowEvent *event) {
    fitHost();
    raise();
    QDialog::showEvent(event);
    // The keyboard moves into the dialog, so the escape key reaches it at once.
    if (m_initialFocus)
        m_initialFocus->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void OverlayDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), m_barrier);
}

void OverlayDialog::mousePressEvent(QMouseEvent *event) {
    // Presses inside the card that nothing there took end up here too: only the barrier dismisses.
    if (m_barrierDismissible && m_card && !m_card->geometry().contains(event->position().toPoint()))
        reject();
    event->accept();
}

bool OverlayDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        fitHost();
    return QDialog::eventFilter(watched, event);
}

bool OverlayDialog::focusNextPrevChild(bool next) {
    // Keyboard focus stays inside the dialog while it is open: the page below is out of reach.
    QList<QWidget *> chain;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    if (chain.isEmpty())
        return false;
    // Follow the window's own tab order, restricted to our children.
    QList<QWidget *> ordered;
    QWidget *w = chain.first();
    for (int guard = 0; guard < 10000 && ordered.size() < chain.size(); ++guard) {
        if (chain.contains(w) && !ordered.contains(w))
            ordered.append(w);
        w = w->nextInFocusChain();
    }
    QWidget *current = QApplication::focusWidget();
    qsizetype i = ordered.indexOf(current);
    if (i < 0)
        i = next ? -1 : 0;
    const qsizetype n = ordered.size();
    QWidget *target = ordered[((i + (next ? 1 : -1)) % n + n) % n];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
