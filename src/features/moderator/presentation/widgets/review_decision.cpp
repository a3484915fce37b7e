#include "features/moderator/presentation/widgets/review_decision.h"

#include "core/providers/providers.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "i18n/translations.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
const QString kApprove = QStringLiteral("approve");
const QString kReject = QStringLiteral("reject");
} // namespace

ReviewDecision::ReviewDecision(QWidget *page, Decide decide, QString approvedText, QString rejectedText,
                               QString what)
    : QObject(page)
    , m_page(page)
    , m_decide(std::move(decide))
    , m_approvedText(std::move(approvedText))
    , m_rejectedText(std::move(rejectedText))
    , m_what(std::move(what)) {}

void ReviewDecision::setButtons(QPushButton *approve, QPushButton *reject) {
    m_approve = approve;
    m_reject = reject;
    if (approve)
        connect(approve, &QPushButton::clicked, this, [this] { startDetached(run(kApprove), m_what); });
    if (reject)
        connect(reject, &QPushButton::clicked, this, [this] { startDetached(run(kReject), m_what); });
    refresh();
}

QWidget *ReviewDecision::buildRow(QPushButton *approve, QPushButton *reject, bool approveFirst, int spacing,
                                  QWidget *parent) {
    auto *buttons = new QWidget(parent);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    QPushButton *const order[] = {approveFirst ? approve : reject, approveFirst ? reject : approve};
    for (QPushButton *button : order) {
        button->setParent(buttons);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    }
    setButtons(approve, reject);
    return buttons;
}

void ReviewDecision::setAllowed(bool allowed) {
    m_allowed = allowed;
    refresh();
}

void ReviewDecision::refresh() {
    const bool enabled = m_allowed && !m_deciding;
    if (m_approve)
        m_approve->setEnabled(enabled);
    if (m_reject)
        m_reject->setEnabled(enabled);
}

QCoro::Task<> ReviewDecision::run(QString action) {
    if (m_deciding || !m_allowed)
        co_return;
    QPointer<ReviewDecision> self(this);
    m_deciding = true;
    refresh();
    const bool accepted = co_await m_decide(action);
    if (!self)
        co_return;
    m_deciding = false;
    refresh();
    if (accepted) {
        MessageHelper::showSuccess(m_page, action == kApprove ? m_approvedText : m_rejectedText);
        emit this->accepted();
    } else {
        MessageHelper::showError(m_page,
                                 Providers::of<ModeratorProvider>().message().value_or(t().core.error));
    }
}
