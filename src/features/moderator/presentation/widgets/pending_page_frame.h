#pragma once

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class CustomRefreshButton;
class QLabel;
class QScrollArea;
class QStackedWidget;

// The frame both pending pages share: the title with a refresh button, then the spinner while the
// moderation state is busy, the empty text when the list is empty, or the scrolling list itself.
class PendingPageFrame : public QWidget {
    Q_OBJECT
public:
    enum class Shows { spinner, empty, list };

    PendingPageFrame(const QString &title, const QString &emptyText, std::function<QCoro::Task<>()> refresh,
                     QWidget *parent = nullptr);

    // Shows one of the three states; the list widget (owned from then on) replaces the previous one, and
    // the one shown already is shown again where it was scrolled to.
    void showSpinner();
    void showEmpty();
    void showList(QWidget *list);
    Shows shows() const;

    QScrollArea *scrollArea() const { return m_scroll; }
    CustomRefreshButton *refreshButton() const { return m_refresh; }

private:
    QStackedWidget *m_states;
    QWidget *m_spinner;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    CustomRefreshButton *m_refresh;
};
