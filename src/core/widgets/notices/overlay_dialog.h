#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>

// A modal dialog shown inside the window, above everything in it: a barrier over the whole window with a
// card in its centre. A click on the barrier or the escape key rejects it. Open it with open(); it is
// deleted once it has finished.
class OverlayDialog : public QDialog {
    Q_OBJECT
public:
    // The window that holds the overlays of a widget: the main window when there is one, else its
    // top-level widget. Null for a null widget.
    static QWidget *hostFor(QWidget *context);

    OverlayDialog(QWidget *host, const QColor &barrier);

    // The card, centred at its own size, or with no alignment as large as the dialog less its margins
    // (following the window's size).
    void setCard(QWidget *card, Qt::Alignment alignment = Qt::AlignCenter);
    QWidget *card() const { return m_card; }
    // Whether a click on the barrier closes the dialog (rejected).
    void setBarrierDismissible(bool dismissible) { m_barrierDismissible = dismissible; }
    // The widget that has the keyboard focus when the dialog opens; the dialog itself when none.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitHost();

    QPointer<QWidget> m_host;
    QColor m_barrier;
    QPointer<QWidget> m_card;
    bool m_barrierDismissible = true;
    QPointer<QWidget> m_initialFocus;
};
