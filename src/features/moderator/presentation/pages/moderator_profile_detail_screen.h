#pragma once

#include "features/moderator/data/models/moderator_profile_detail.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;
class ReviewDecision;
class QStackedWidget;
class ReviewAppBar;

// The review page of one seller profile, pushed over the console: the first photo and the name, the
// basic facts, every photo, and the decision buttons. It reads the profile once, when it is made.
class ModeratorProfileDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit ModeratorProfileDetailScreen(qint64 profileId, QWidget *parent = nullptr);

    qint64 profileId() const { return m_profileId; }
    bool isLoading() const { return m_loading; }
    const std::optional<ModeratorProfileDetail> &profile() const { return m_profile; }
    QPushButton *approveButton() const;
    QPushButton *rejectButton() const;

private:
    QCoro::Task<> _loadProfile();
    void rebuild();
    QWidget *_buildHeader(QWidget *parent);
    QWidget *_buildSectionTitle(const QString &text, QWidget *parent);
    QWidget *_buildInfoCard(QWidget *parent);
    // `freeText`: a value shown whole as a page shows free text (the address).
    QWidget *_buildRow(const QString &label, const std::optional<QString> &value, QWidget *parent,
                       bool freeText = false);
    QWidget *_buildImagesGrid(QWidget *parent);
    QWidget *_buildActionButtons(QWidget *parent);

    qint64 m_profileId;
    std::optional<ModeratorProfileDetail> m_profile;
    bool m_loading = true;
    ReviewAppBar *m_bar;
    QStackedWidget *m_body;
    ReviewDecision *m_decision;
};
