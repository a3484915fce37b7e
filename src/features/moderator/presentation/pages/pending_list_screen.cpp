#include "features/moderator/presentation/pages/pending_list_screen.h"

#include "core/providers/providers.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/pending_page_frame.h"
#include "i18n/translations.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

PendingListScreen::PendingListScreen(const Queue &queue, QWidget *parent)
    : QWidget(parent)
    , m_provider(Providers::of<ModeratorProvider>()) {
    setObjectName(queue.objectName);
    ModeratorProvider *provider = &m_provider;
    const auto load = queue.load;
    m_frame = new PendingPageFrame(
        queue.title, queue.emptyText, [provider, load]() -> QCoro::Task<> { co_await (provider->*load)(); },
        this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);
    connect(&m_provider, &ChangeNotifier::changed, this, &PendingListScreen::rebuild);
    // The list is loaded once the page has been shown.
    QTimer::singleShot(0, this, [provider, load, name = queue.loadName] {
        startDetached((provider->*load)(), name);
    });
}

void PendingListScreen::rebuild() {
    if (m_provider.isLoading()) {
        m_frame->showSpinner();
        return;
    }
    if (QWidget *waiting = list())
        m_frame->showList(waiting);
    else
        m_frame->showEmpty();
}

QCoro::Task<> PendingListScreen::decide(QCoro::Task<bool> decision, QString doneText) {
    QPointer<PendingListScreen> self(this);
    const bool accepted = co_await std::move(decision);
    if (!self)
        co_return;
    if (accepted)
        MessageHelper::showSuccess(this, doneText);
    else
        MessageHelper::showError(this, m_provider.message().value_or(t().core.error));
}
