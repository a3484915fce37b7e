#include "features/moderator/presentation/pages/pending_products_screen.h"

#include "core/router/navigator.h"
#include "core/utils/detached.h"
#include "features/moderator/presentation/pages/moderator_product_detail_screen.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/pending_product_card.h"
#include "features/moderator/presentation/widgets/ratio_grid.h"
#include "i18n/translations.h"

PendingProductsScreen::PendingProductsScreen(QWidget *parent)
    : PendingListScreen({QStringLiteral("pendingProductsScreen"), t().moderator.pendingProducts,
                         t().moderator.noPendingProducts, &ModeratorProvider::fetchPendingProducts,
                         QStringLiteral("Pending products")},
                        parent) {
    rebuild();
}

QWidget *PendingProductsScreen::list() {
    const QList<Product> &products = m_provider.pendingProducts();
    if (products.isEmpty())
        return nullptr;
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
                const auto &texts = t().moderator;
                startDetached(decide(m_provider.actionProduct(productId, action),
                                     action == QLatin1String("approve") ? texts.productApproved
                                                                        : texts.productRejected),
                              QStringLiteral("Product decision"));
            },
            [this, product] { openReview(product); }, parent);
    });
    return m_grid;
}

void PendingProductsScreen::openReview(const Product &product) {
    if (Navigator *nav = Navigator::of(this))
        nav->pushPage(new ModeratorProductDetailScreen(product));
}
