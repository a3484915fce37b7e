#pragma once

#include "features/moderator/presentation/pages/pending_list_screen.h"

#include <QPointer>

class WindowedGrid;

// The console's page of seller profiles waiting for review: one card per profile, with its two decision
// buttons; a card opens the profile's review page. It loads the list each time it is made.
class PendingProfilesScreen : public PendingListScreen {
    Q_OBJECT
public:
    explicit PendingProfilesScreen(QWidget *parent = nullptr);

private:
    QWidget *list() override;
    void openReview(qint64 profileId);

    QPointer<WindowedGrid> m_list; // made with the first list, then kept by the frame
};
