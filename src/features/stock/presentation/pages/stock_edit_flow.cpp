#include "features/stock/presentation/pages/stock_edit_flow.h"

#include "core/router/navigator.h"

#include <QCoroSignal>
#include <QPointer>
#include <QWidget>

namespace {
// Carries the edit page's answer: its closed(bool) signal, or false when it goes without one.
class _EditOutcome : public QObject {
    Q_OBJECT
public:
    explicit _EditOutcome(QWidget *page) {
        // The editor says how it closed through a closed(bool) signal; a page without it only goes away.
        if (page->metaObject()->indexOfSignal("closed(bool)") >= 0)
            connect(page, SIGNAL(closed(bool)), this, SLOT(answer(bool)));
        connect(page, &QObject::destroyed, this, [this] { answer(false); });
    }

public slots:
    void answer(bool saved) {
        if (m_answered)
            return;
        m_answered = true;
        // Handed over from the event loop, never from inside the page's own destruction.
        QMetaObject::invokeMethod(
            this, [this, saved] { emit answered(saved); }, Qt::QueuedConnection);
    }

signals:
    void answered(bool saved);

private:
    bool m_answered = false;
};
} // namespace

namespace StockEditFlow {
QCoro::Task<bool> run(QWidget *context, Product product) {
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    QVariantMap data;
    data.insert(QStringLiteral("product"), QVariant::fromValue(product));
    const int depth = navigator->depth();
    navigator->push(QStringLiteral("/product/add"), data);
    QWidget *page = navigator->currentPage();
    if (!page || navigator->depth() == depth)
        co_return false;
    _EditOutcome outcome(page);
    const bool saved = co_await qCoro(&outcome, &_EditOutcome::answered);
    co_return saved;
}
} // namespace StockEditFlow

#include "stock_edit_flow.moc"
