#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class ModeratorProvider;
class PendingPageFrame;

// What the two pending pages share: the frame with the title and the refresh button, the first load
// once the page has been shown, the spinner while the moderation state is busy or the empty text while
// nothing waits, and the notice that reports a decision. A page makes its own list of what waits.
class PendingListScreen : public QWidget {
    Q_OBJECT
public:
    PendingPageFrame *frame() const { return m_frame; }

protected:
    struct Queue {
        QString objectName;
        QString title;
        QString emptyText;
        QCoro::Task<> (ModeratorProvider::*load)();
        QString loadName; // names the load in the line a failure leaves
    };
    PendingListScreen(const Queue &queue, QWidget *parent);

    // The list of what waits, made or refreshed from the moderation state; null when nothing waits.
    virtual QWidget *list() = 0;
    // Shows the state again; a page calls it once at the end of its constructor, the state's changes
    // after that.
    void rebuild();
    // Awaits a decision and reports it: `doneText` when the service took it, else the service's message.
    QCoro::Task<> decide(QCoro::Task<bool> decision, QString doneText);

    ModeratorProvider &m_provider;

private:
    PendingPageFrame *m_frame;
};
