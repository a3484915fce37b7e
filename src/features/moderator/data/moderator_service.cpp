#include "features/moderator/data/moderator_service.h"

#include "core/services/net/list_reply.h"

#include <QDebug>

ModeratorService::ModeratorService(IApiService &api)
    : m_api(&api) {}

QCoro::Task<QList<Product>> ModeratorService::getPendingProducts() {
    const ApiResult result = co_await m_api->get(QStringLiteral("/api/moderator/pending/"));
    // The reply's shape, not its contents: the list holds other people's phone numbers.
    qDebug().noquote() << QStringLiteral("🔍 Pending Products Raw: ") +
                              (result.success ? shapeOf(result.data) : QStringLiteral("failed"));
    co_return readRecords<Product>(result);
}

QCoro::Task<QList<PendingProfile>> ModeratorService::getPendingProfiles() {
    const ApiResult result = co_await m_api->get(QStringLiteral("/api/users/moderator/pending-profiles/"));
    co_return readRecords<PendingProfile>(result);
}

QCoro::Task<std::optional<ModeratorProfileDetail>> ModeratorService::getProfileDetail(qint64 profileId) {
    const ApiResult result =
        co_await m_api->get(QStringLiteral("/api/users/companies/") + QString::number(profileId) + u'/');
    // A reply without a profile is no profile: an empty record would look like one with no data.
    if (!result.success || result.data.is_null())
        co_return std::nullopt;
    co_return ModeratorProfileDetail::fromJson(result.data);
}

namespace {
FormFields decisionForm(const char *idField, qint64 id, const QString &action) {
    FormFields fields;
    fields.append({QString::fromLatin1(idField), QString::number(id)});
    fields.append({QStringLiteral("action"), action});
    return fields;
}
} // namespace

QCoro::Task<ApiResult> ModeratorService::actionProduct(qint64 productId, QString action) {
    FormFields fields = decisionForm("product_id", productId, action);
    co_return co_await m_api->multipart(QStringLiteral("/api/moderator/action/"), std::move(fields),
                                        MultipartOptions());
}

QCoro::Task<ApiResult> ModeratorService::actionProfile(qint64 profileId, QString action) {
    FormFields fields = decisionForm("profile_id", profileId, action);
    co_return co_await m_api->multipart(QStringLiteral("/api/users/moderator/action-profile/"),
                                        std::move(fields), MultipartOptions());
}
