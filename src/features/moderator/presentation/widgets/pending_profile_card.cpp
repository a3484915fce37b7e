/*
 * Builds one card of the pending profiles list: an avatar, the organisation's name (or a
 * fallback), phone and category, the approve and reject buttons, a divider and four
 * caption-and-value rows. The buttons call onAction with the profile id and "approve" or "reject",
 * and are enabled only for a positive id. A left click released on the card calls onOpen. After
 * the rows are built, the constructor widens all captions to the widest one, found by the
 * "profileCardCaption" object name that _buildDetailRow assigns.
 */
#include "features/moderator/presentation/widgets/pending_profile_card.h"

#include "core/utils/app_colors.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/text/wrap_label.h"
#include "features/moderator/presentation/widgets/moderator_ui.h"
#include "i18n/translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *avatar(QWidget *parent) {
    auto *circle = new QLabel(parent);
    circle->setObjectName(QStringLiteral("profileCardAvatar"));
    // A 50 px square with a 25 px border radius makes the grey background a circle around the 26
    // px icon.
    circle->setFixedSize(50, 50);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(AppIcons::pixmap(QStringLiteral("person"), 26, Qt::white, parent->devicePixelRatioF()));
    circle->setStyleSheet(QStringLiteral("QLabel { border-radius: 25px; background-color: ") +
                          cssColor(AppColors::whiteAt(0.1)) + QStringLiteral("; }"));
    return circle;
}

} // namespace

PendingProfileCard::PendingProfileCard(const PendingProfile &profile, Action onAction,
                                       std::function<void()> onOpen, QWidget *parent)
    : QFrame(parent)
    , m_profileId(profile.profileId)
    , m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("pendingProfileCard"));
    setCursor(Qt::PointingHandCursor);
    // The object-name selector keeps the card's background and radius from cascading to its child
    // widgets.
    setStyleSheet(QStringLiteral("#pendingProfileCard { background-color: ") +
                  cssColor(AppColors::glassBackground) + QStringLiteral("; border-radius: 10px; }"));
    const auto &texts = t().moderator;
    // A profile without an organisation name shows the translated fallback, which also becomes the
    // card's accessible name.
    const QString title = profile.organizationName ? *profile.organizationName : texts.unnamedOrg;
    setAccessibleName(title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(avatar(this), 0, Qt::AlignTop);
    top->addSpacing(15);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(4);
    auto *name = ModeratorUi::valueLabel(
        title, QStringLiteral("color: white; font-size: 18pt; font-weight: bold;"), this);
    name->setObjectName(QStringLiteral("profileCardName"));
    facts->addWidget(name);
    const QString quiet = QStringLiteral("color: ") + cssColor(AppColors::whiteAt(0.7)) + u';';
    auto *phone =
        ModeratorUi::valueLabel(texts.phone + QStringLiteral(": ") + ModeratorUi::orDash(profile.phone), quiet, this);
    phone->setObjectName(QStringLiteral("profileCardPhone"));
    facts->addWidget(phone);
    auto *category = ModeratorUi::valueLabel(
        texts.category + QStringLiteral(": ") + ModeratorUi::orDash(profile.organizationCategory), quiet, this);
    category->setObjectName(QStringLiteral("profileCardCategory"));
    facts->addWidget(category);
    top->addLayout(facts, 1);

    // _buildActionButtons: a decision needs a real id; an entry without one cannot be decided.
    m_approve = ModeratorUi::filledButton(QStringLiteral("profileCardApprove"), QStringLiteral("check"),
                                          texts.approve, AppColors::successGreen, 18, this);
    m_reject = ModeratorUi::filledButton(QStringLiteral("profileCardReject"), QStringLiteral("close"),
                                         texts.reject, AppColors::errorRed, 18, this);
    // An id of 0 or below leaves both buttons disabled, so they take filledButton's grey disabled
    // look and their clicks never reach onAction.
    const bool decidable = m_profileId > 0;
    m_approve->setEnabled(decidable);
    m_reject->setEnabled(decidable);
    top->addSpacing(10);
    top->addWidget(m_approve, 0, Qt::AlignTop);
    top->addSpacing(10);
    top->addWidget(m_reject, 0, Qt::AlignTop);
    // The id is copied so the lambdas capture values only, not the card.
    const qint64 id = m_profileId;
    connect(m_approve, &QPushButton::clicked, this,
            [onAction, id] { onAction(id, QStringLiteral("approve")); });
    connect(m_reject, &QPushButton::clicked, this,
            [onAction, id] { onAction(id, QStringLiteral("reject")); });
    column->addLayout(top);

    column->addSpacing(10);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background-color: ") + cssColor(AppColors::whiteAt(0.1)) +
                           QStringLiteral("; border: none;"));
    column->addWidget(divider);
    column->addSpacing(10);

    // Missing values show "-" through orDash in _buildDetailRow.
    column->addWidget(_buildDetailRow(texts.manager, profile.username));
    column->addWidget(_buildDetailRow(texts.address, profile.region));
    column->addWidget(_buildDetailRow(texts.inn, profile.inn));
    column->addWidget(_buildDetailRow(texts.time, profile.updatedAt));
    // The captions' column is 100 wide, or as wide as the language's longest caption, so none is cut
    // and the values stay aligned.
    const QList<QLabel *> captions = findChildren<QLabel *>(QStringLiteral("profileCardCaption"));
    int captionWidth = 100;
    for (QLabel *caption : captions) {
        // Polishing first makes sizeHint reflect the style sheet's font.
        caption->ensurePolished();
        // Adds 8 px of gap to each caption's preferred width; a widest caption of 120 px gives
        // 128, while any caption of 92 px or less leaves the column at 100.
        captionWidth = qMax(captionWidth, caption->sizeHint().width() + 8);
    }
    for (QLabel *caption : captions)
        caption->setFixedWidth(captionWidth);
}

// The caption gets a ':' appended here, so translations supply the bare word; the 5 px bottom
// margin separates consecutive rows.
QWidget *PendingProfileCard::_buildDetailRow(const QString &label, const std::optional<QString> &value) {
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("profileCardRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 5);
    line->setSpacing(0);
    auto *key = ModeratorUi::label(
        label + u':', QStringLiteral("color: ") + cssColor(AppColors::whiteAt(0.54)) + u';', row);
    key->setObjectName(QStringLiteral("profileCardCaption"));
    auto *text = ModeratorUi::valueLabel(ModeratorUi::orDash(value), QStringLiteral("color: white;"), row);
    text->setObjectName(QStringLiteral("profileCardValue"));
    key->setBuddy(text);
    // Aligning the caption to the top keeps it beside the first line when the value wraps.
    line->addWidget(key, 0, Qt::AlignTop);
    line->addWidget(text, 1);
    return row;
}

void PendingProfileCard::mousePressEvent(QMouseEvent *event) {
    // Only a left press is accepted, which the card needs to receive the release; other buttons
    // propagate to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void PendingProfileCard::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    // The review opens only if the release is still inside the card, so dragging out before
    // releasing cancels it; an empty onOpen is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen)
        m_onOpen();
}
