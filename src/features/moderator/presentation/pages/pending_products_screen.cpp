#include "features/moderator/presentation/pages/pending_products_screen.h"

#include "core/providers/providers.h"
#include "core/router/navigator.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "features/moderator/presentation/pages/moderator_product_detail_screen.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/pending_page_frame.h"
#include "features/moderator/presentation/widgets/pending_product_card.h"
#include "features/moderator/presentation/widgets/ratio_grid.h"
#include "i18n/translations.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

PendingProductsScreen::PendingProductsScreen(QWidget *parent)
    : QWidget(parent)
    , m_provider(Providers::of<ModeratorProvider>()) {
    setObjectName(QStringLiteral("pendingProductsScreen"));
    const auto &texts = t().moderator;
    ModeratorProvider *provider = &m_provider;
    m_frame = new PendingPageFrame(
        texts.pendingProducts, texts.noPendingProducts,
        [provider]() -> QCoro::Task<> { co_await provider->fetchPendingProducts(); }, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);
    connect(&m_provider, &ChangeNotifier::changed, this, &PendingProductsScreen::rebuild);
    rebuild();
    // The list is loaded once the page has been shown.
    QTimer::singleShot(0, this, [provider] {
        startDetached(provider->fetchPendingProducts(), QStringLiteral("Pending products"));
    });
}

void PendingProductsScreen::rebuild() {
    if (m_provider.isLoading()) {
        m_frame->showSpinner();
        return;
    }
    const QList<Product> &products = m_provider.pendingProducts();
    if (products.isEmpty()) {
        m_frame->showEmpty();
        return;
    }
    if (!m_grid) {
        m_grid = new RatioGrid(3, 15, 0.75);
        m_grid->setObjectName(QStringLiteral("pendingProductsGrid"));
    }
    // Only the cards near the view are made, from this copy of the list.
    m_grid->setSource(int(products.size()), [this, products](int index, QWidget *parent) -> QWidget * {
        const Product &product = products.at(index);
        return new PendingProductCard(
            product,
            [this](qint64 productId, const QString &action) {
                startDetached(_handleAction(productId, action), QStringLiteral("Product decision"));
            },
            [this, product] { openReview(product); }, parent);
    });
    m_frame->showList(m_grid);
}

void PendingProductsScreen::openReview(const Product &product) {
    if (Navigator *nav = Navigator::of(this))
        nav->pushPage(new ModeratorProductDetailScreen(product));
}

QCoro::Task<> PendingProductsScreen::_handleAction(qint64 productId, QString action) {
    QPointer<PendingProductsScreen> self(this);
    ModeratorProvider &provider = m_provider;
    const bool accepted = co_await provider.actionProduct(productId, action);
    if (!self)
        co_return;
    const auto &texts = t().moderator;
    if (accepted)
        MessageHelper::showSuccess(this, action == QLatin1String("approve") ? texts.productApproved
                                                                            : texts.productRejected);
    else
        MessageHelper::showError(this, provider.message().value_or(t().core.error));
}
