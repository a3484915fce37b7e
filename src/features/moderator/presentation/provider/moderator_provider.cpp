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

template <typename Record>
QCoro::Task<> ModeratorProvider::loadList(QCoro::Task<QList<Record>> (ModeratorService::*read)(),
                                          QList<Record> &target) {
    // The state lives for the run; the guard covers test runs that end it while a call is out.
    QPointer<ModeratorProvider> self(this);
    m_isLoading = true;
    m_message.reset();
    notifyListeners();
    try {
        QList<Record> records = co_await (m_service.*read)();
        if (!self)
            co_return;
        target = std::move(records);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_message = failureText(e);
    }
    setLoading(false);
}

template <typename Record, typename Read>
QCoro::Task<std::optional<Record>> ModeratorProvider::loadDetail(Read read) {
    QPointer<ModeratorProvider> self(this);
    setLoading(true);
    std::optional<Record> record;
    try {
        record = co_await read();
    } catch (const std::exception &e) {
        if (!self)
            co_return std::nullopt;
        m_message = failureText(e);
    }
    if (!self)
        co_return std::nullopt;
    setLoading(false);
    co_return record;
}

template <typename Record, typename Send, typename Decided>
QCoro::Task<bool> ModeratorProvider::decide(Send send, QList<Record> &queue, Decided decided) {
    QPointer<ModeratorProvider> self(this);
    setLoading(true);
    bool accepted = false;
    try {
        const ApiResult result = co_await send();
        if (!self)
            co_return false;
        accepted = result.success;
        if (accepted)
            queue.removeIf(decided);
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

QCoro::Task<> ModeratorProvider::fetchPendingProducts() {
    return loadList(&ModeratorService::getPendingProducts, m_pendingProducts);
}

QCoro::Task<std::optional<Product>> ModeratorProvider::getProductDetail(qint64 productId) {
    return loadDetail<Product>([this, productId] { return m_products.getProductById(productId); });
}

QCoro::Task<bool> ModeratorProvider::actionProduct(qint64 productId, QString action) {
    return decide([this, productId, action] { return m_service.actionProduct(productId, action); },
                  m_pendingProducts, [productId](const Product &p) { return p.id == productId; });
}

QCoro::Task<> ModeratorProvider::fetchPendingProfiles() {
    return loadList(&ModeratorService::getPendingProfiles, m_pendingProfiles);
}

QCoro::Task<std::optional<ModeratorProfileDetail>> ModeratorProvider::getProfileDetail(qint64 profileId) {
    return loadDetail<ModeratorProfileDetail>(
        [this, profileId] { return m_service.getProfileDetail(profileId); });
}

QCoro::Task<bool> ModeratorProvider::actionProfile(qint64 profileId, QString action) {
    return decide([this, profileId, action] { return m_service.actionProfile(profileId, action); },
                  m_pendingProfiles, [profileId](const PendingProfile &p) { return p.profileId == profileId; });
}
