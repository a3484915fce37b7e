#include "features/product/presentation/provider/product_provider.h"

#include "core/services/translation_service.h"
#include "i18n/translations.h"

#include <QDebug>
#include <QPointer>
#include <exception>

ProductProvider::ProductProvider(IApiService &api, QObject *parent)
    : ChangeNotifier(parent)
    , m_service(api) {}

QCoro::Task<> ProductProvider::fetchCategories() {
    if (!m_categories.isEmpty())
        co_return;
    // The state lives for the run; one that a test's registry ended stops at its next step.
    QPointer<ProductProvider> self(this);
    m_isLoading = true;
    notifyListeners();
    try {
        QList<ProductCategory> loaded = co_await m_service.getCategories();
        if (!self)
            co_return;
        m_categories = loaded;
        TranslationService &translation = TranslationService::instance();
        if (translation.needsTranslation()) {
            // Two first loads can overlap (the list is still empty when the second starts): each entry is
            // put back only where the list still holds the same category.
            for (qsizetype i = 0; i < loaded.size(); ++i) {
                const QString name = co_await translation.translate(loaded[i].name);
                if (!self)
                    co_return;
                if (i < m_categories.size() && m_categories[i].id == loaded[i].id)
                    m_categories[i] = ProductCategory(loaded[i].id, name);
            }
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qWarning().noquote() << QStringLiteral("Categories could not be read: ") +
                                    QString::fromUtf8(e.what());
        m_message = t().core.error;
    }
    m_isLoading = false;
    notifyListeners();
}

QCoro::Task<bool> ProductProvider::send(std::function<QCoro::Task<ApiResult>()> call) {
    QPointer<ProductProvider> self(this);
    m_isLoading = true;
    m_message.reset();
    notifyListeners();
    const ApiResult result = co_await call();
    if (!self)
        co_return result.success;
    m_isLoading = false;
    if (result.success) {
        notifyListeners();
        co_return true;
    }
    m_message = result.message.isEmpty() ? t().core.errorUnknown : result.message;
    notifyListeners();
    co_return false;
}

QCoro::Task<bool> ProductProvider::addProduct(QString name, qint64 categoryId, QString price,
                                              QString quantity, QString description, QString sellerPhone,
                                              QList<PickedFile> images, std::optional<PickedFile> video) {
    // Named first, not built inside the awaited call.
    std::function<QCoro::Task<ApiResult>()> call = [&] {
        return m_service.addProduct(name, categoryId, price, quantity, description, sellerPhone, images,
                                    video);
    };
    co_return co_await send(std::move(call));
}

QCoro::Task<bool> ProductProvider::updateProduct(qint64 productId, QString name, qint64 categoryId,
                                                 QString price, QString quantity, QString description,
                                                 QString sellerPhone, QList<PickedFile> images,
                                                 std::optional<PickedFile> video,
                                                 QList<qint64> deletedImageIds) {
    // Named first, not built inside the awaited call.
    std::function<QCoro::Task<ApiResult>()> call = [&] {
        return m_service.updateProduct(productId, name, categoryId, price, quantity, description, sellerPhone,
                                       images, video, deletedImageIds);
    };
    co_return co_await send(std::move(call));
}
