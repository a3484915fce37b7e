#pragma once

#include "features/moderator/data/models/pending_profile.h"

#include <QFrame>
#include <functional>

class QPushButton;

// One entry of the pending profiles list: the organisation, its contact and details, and the two
// decision buttons. A click outside the buttons opens the profile's review page (`onOpen`).
class PendingProfileCard : public QFrame {
    Q_OBJECT
public:
    using Action = std::function<void(qint64 profileId, const QString &action)>;

    PendingProfileCard(const PendingProfile &profile, Action onAction, std::function<void()> onOpen,
                       QWidget *parent = nullptr);

    qint64 profileId() const { return m_profileId; }
    QPushButton *approveButton() const { return m_approve; }
    QPushButton *rejectButton() const { return m_reject; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *_buildDetailRow(const QString &label, const std::optional<QString> &value);

    qint64 m_profileId;
    std::function<void()> m_onOpen;
    QPushButton *m_approve = nullptr;
    QPushButton *m_reject = nullptr;
};
