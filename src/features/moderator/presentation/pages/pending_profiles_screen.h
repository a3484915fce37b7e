#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ModeratorProvider;
class PendingPageFrame;
class WindowedGrid;

// The console's page of seller profiles waiting for review: one card per profile, with its two decision
// buttons; a card opens the profile's review page. It loads the list each time it is made.
class PendingProfilesScreen : public QWidget {
    Q_OBJECT
public:
    explicit PendingProfilesScreen(QWidget *parent = nullptr);

    PendingPageFrame *frame() const { return m_frame; }

private:
    void rebuild();
    QCoro::Task<> _handleAction(qint64 profileId, QString action);
    void openReview(qint64 profileId);

    ModeratorProvider &m_provider;
    PendingPageFrame *m_frame;
    QPointer<WindowedGrid> m_list; // made with the first list, then kept by the frame
};
