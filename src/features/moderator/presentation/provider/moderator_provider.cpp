#include "features/moderator/presentation/provider/moderator_provider.h"

#include "i18n/translations.h"

#include <QPointer>

ModeratorProvider::ModeratorProvider(IApiService &api)
    : m_service(api)
    , m_products(api) {}

ModeratorProvider::~ModeratorProvider() = default;

QString ModeratorProvider::failureText(const std::exception &error) {
    return t().core.error + QStringLiteral(": ") + QString::fromUtf8(error.what());
}

QString ModeratorProvider::refusalText(const ApiResult &result) {
    return result.message.isEmpty() ? t().core.errorUnknown : result.message;
}

void ModeratorProvider::setLoading(bool loading) {
    m_isLoading = loading;
    notifyListeners();
}

QCoro::Task<> ModeratorProvider::fetchPendingProducts() {
    QPointer<ModeratorProvider> self(this);
    m_isLoading = true;
    m_message.reset();
    notifyListeners();
    try {
        QList<Product> products = co_await m_service.getPendingProducts();
        if (!self)
            co_return;
        m_pendingProducts = std::move(products);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_message = failureText(e);
    }
    setLoading(false);
}

QCoro::Task<std::optional<Product>> ModeratorProvider::getProductDetail(qint64 productId) {
    QPointer<ModeratorProvider> self(this);
    setLoading(true);
    std::optional<Product> product;
    try {
        product = co_await m_products.getProductById(productId);
    } catch (const std::exception &e) {
        if (!self)
            co_return std::nullopt;
        m_message = failureText(e);
    }
    if (!self)
        co_return std::nullopt;
    setLoading(false);
    co_return product;
}

QCoro::Task<bool> ModeratorProvider::actionProduct(qint64 productId, QString action) {
    QPointer<ModeratorProvider> self(this);
    setLoading(true);
    bool accepted = false;
    try {
        const ApiResult result = co_await m_service.actionProduct(productId, action);
        if (!self)
            co_return false;
        accepted = result.success;
        if (accepted)
            m_pendingProducts.removeIf([productId](const Product &p) { return p.id == productId; });
        else
            m_message = refusalText(result);
    } catch (const std::exception &e) {
        if (!self)
            co_return false;
        m_message = failureText(e);
    }
    setLoading(false);
    co_return accepted;
}

QCoro::Task<> ModeratorProvider::fetchPendingProfiles() {
    // The state lives for the run; the guard covers test runs that end it while a call is out.
    QPointer<ModeratorProvider> self(this);
    m_isLoading = true;
    m_message.reset();
    notifyListeners();
    try {
        QList<PendingProfile> profiles = co_await m_service.getPendingProfiles();
        if (!self)
            co_return;
        m_pendingProfiles = std::move(profiles);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_message = failureText(e);
    }
    setLoading(false);
}

QCoro::Task<std::optional<ModeratorProfileDetail>> ModeratorProvider::getProfileDetail(qint64 profileId) {
    QPointer<ModeratorProvider> self(this);
    setLoading(true);
    std::optional<ModeratorProfileDetail> detail;
    try {
        detail = co_await m_service.getProfileDetail(profileId);
    } catch (const std::exception &e) {
        if (!self)
            co_return std::nullopt;
        m_message = failureText(e);
    }
    if (!self)
        co_return std::nullopt;
    setLoading(false);
    co_return detail;
}

QCoro::Task<bool> ModeratorProvider::actionProfile(qint64 profileId, QString action) {
    QPointer<ModeratorProvider> self(this);
    setLoading(true);
    bool accepted = false;
    try {
        const ApiResult result = co_await m_service.actionProfile(profileId, action);
        if (!self)
            co_return false;
        accepted = result.success;
        if (accepted)
            m_pendingProfiles.removeIf(
                [profileId](const PendingProfile &p) { return p.profileId == profileId; });
        else
            m_message = refusalText(result);
    } catch (const std::exception &e) {
        if (!self)
            co_return false;
        m_message = failureText(e);
    }
    setLoading(false);
    co_return accepted;
}
