#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QWidget;

// The approve / reject decision of a review page. It outlives the page's rebuilds: each build hands it
// that build's two buttons. One decision runs at a time, with both buttons disabled meanwhile; the outcome
// is a notice on the page, and an accepted decision emits accepted() so that the page can close.
class ReviewDecision : public QObject {
    Q_OBJECT
public:
    // Sends the decision ("approve" or "reject") and tells whether the service took it.
    using Decide = std::function<QCoro::Task<bool>(QString action)>;

    ReviewDecision(QWidget *page, Decide decide, QString approvedText, QString rejectedText, QString what);

    // The buttons of the page's current build (either may be null, e.g. while the page loads).
    void setButtons(QPushButton *approve, QPushButton *reject);
    // Lays the current build's two buttons out side by side, sharing the width, in the order given, and
    // takes them as the current buttons.
    QWidget *buildRow(QPushButton *approve, QPushButton *reject, bool approveFirst, int spacing,
                      QWidget *parent);
    // Whether a decision may be made at all (a placeholder record cannot be decided).
    void setAllowed(bool allowed);

    QPushButton *approveButton() const { return m_approve; }
    QPushButton *rejectButton() const { return m_reject; }
    bool isDeciding() const { return m_deciding; }

signals:
    void accepted();

private:
    QCoro::Task<> run(QString action);
    void refresh();

    QWidget *m_page;
    Decide m_decide;
    QString m_approvedText;
    QString m_rejectedText;
    QString m_what;
    QPointer<QPushButton> m_approve;
    QPointer<QPushButton> m_reject;
    bool m_allowed = true;
    bool m_deciding = false;
};
