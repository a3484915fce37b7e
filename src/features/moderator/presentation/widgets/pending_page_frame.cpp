/*
 * Lays out a title with a refresh button over a QStackedWidget holding three children: a spinner,
 * an empty-state label and a scroll area. Callers switch among them with showSpinner, showEmpty
 * and showList, and shows() reports the visible one by comparing the stack's current widget. The
 * refresh callback is moved into the CustomRefreshButton, which runs it; the frame keeps no copy.
 */
#include "features/moderator/presentation/widgets/pending_page_frame.h"

#include "core/utils/app_colors.h"
#include "core/widgets/looks/busy_spinner.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "features/moderator/presentation/widgets/moderator_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

PendingPageFrame::PendingPageFrame(const QString &title, const QString &emptyText,
                                   std::function<QCoro::Task<>()> refresh, QWidget *parent)
    : QWidget(parent)
    , m_states(new QStackedWidget(this)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    auto *heading = ModeratorUi::label(title, QString(), this);
    heading->setProperty("textStyle", QStringLiteral("pageTitle"));
    heading->setObjectName(QStringLiteral("pendingPageTitle"));
    header->addWidget(heading, 1);
    m_refresh = new CustomRefreshButton(std::move(refresh), this);
    m_refresh->setObjectName(QStringLiteral("pendingPageRefresh"));
    header->addWidget(m_refresh);
    column->addLayout(header);
    column->addSpacing(20);

    m_spinner = BusySpinner::centred(QStringLiteral("pendingPageSpinner"), m_states);
    m_empty = ModeratorUi::label(emptyText,
                                 QStringLiteral("color: ") + cssColor(AppColors::whiteAt(0.54)) +
                                     QStringLiteral("; font-size: 16pt;"),
                                 m_states);
    m_empty->setObjectName(QStringLiteral("pendingPageEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_scroll = transparentScroll(QStringLiteral("pendingPageScroll"), m_states);
    // The first widget added becomes the stack's current one, so a new frame shows the spinner
    // until a caller switches it.
    m_states->addWidget(m_spinner);
    m_states->addWidget(m_empty);
    m_states->addWidget(m_scroll);
    column->addWidget(m_states, 1);
}

void PendingPageFrame::showSpinner() {
    m_states->setCurrentWidget(m_spinner);
}

void PendingPageFrame::showEmpty() {
    m_states->setCurrentWidget(m_empty);
}

void PendingPageFrame::showList(QWidget *list) {
    // The comparison is by pointer, so only the same list widget is treated as unchanged.
    if (m_scroll->widget() == list) { // the same list again: it stays where it was scrolled to
        m_states->setCurrentWidget(m_scroll);
        return;
    }
    // Turning off auto-fill lets the transparent scroll area show through the list.
    list->setAutoFillBackground(false);
    // The previous list goes later: one of its buttons may be the sender of what rebuilds it.
    if (QWidget *previous = m_scroll->takeWidget())
        previous->deleteLater();
    m_scroll->setWidget(list);
    m_states->setCurrentWidget(m_scroll);
}

PendingPageFrame::Shows PendingPageFrame::shows() const {
    if (m_states->currentWidget() == m_spinner)
        return Shows::spinner;
    // Anything that is neither the spinner nor the empty label counts as the list.
    return m_states->currentWidget() == m_empty ? Shows::empty : Shows::list;
}
