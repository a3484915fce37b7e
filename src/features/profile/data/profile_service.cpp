#include "features/profile/data/profile_service.h"

#include "core/services/net/list_reply.h"

#include <QDebug>
#include <QStringList>

ProfileService::ProfileService(IApiService &api)
    : m_api(&api) {}

QCoro::Task<std::optional<UserProfile>> ProfileService::getProfile() {
    const ApiResult result = co_await m_api->get(QStringLiteral("/api/users/profile/"));
    if (!result.success)
        co_return std::nullopt;
    qDebug().noquote() << QStringLiteral("📦 RAW PROFILE DATA: ") + shapeOf(result.data);
    if (!result.data.is_object())
        throw ParseError("profile: expected a JSON object, got " + std::string(result.data.type_name()));
    co_return UserProfile::fromJson(result.data);
}

QCoro::Task<Json> ProfileService::_getList(QString path) {
    const ApiResult result = co_await m_api->get(path);
    co_return listElements(result);
}

QCoro::Task<QList<Region>> ProfileService::getRegions() {
    co_return readRecords<Region>(co_await _getList(QStringLiteral("/api/users/regions/")));
}

QCoro::Task<QList<District>> ProfileService::getDistricts(qint64 regionId) {
    co_return readRecords<District>(
        co_await _getList(QStringLiteral("/api/users/districts/?region_id=") + QString::number(regionId)));
}

QCoro::Task<QList<OrganizationCategory>> ProfileService::getOrgCategories() {
    co_return readRecords<OrganizationCategory>(co_await _getList(QStringLiteral("/api/users/categories/")));
}

QCoro::Task<QList<ActivityType>> ProfileService::getActivityTypes() {
    co_return readRecords<ActivityType>(co_await _getList(QStringLiteral("/api/users/activities/")));
}

QCoro::Task<bool> ProfileService::updateProfile(FormFields fields, QList<qint64> removedImageIds,
                                                QList<PickedFile> images, std::optional<PickedFile> video) {
    // The form holds the organisation's requisites: the lines name the fields, never their values.
    QStringList names;
    for (const auto &field : fields)
        names.append(field.first);
    QStringList ids;
    for (qint64 id : removedImageIds)
        ids.append(QString::number(id));
    qDebug().noquote() << QStringLiteral("📤 Profile Update Body: [") + names.join(QStringLiteral(", ")) +
                              QStringLiteral("]");
    qDebug().noquote() << QStringLiteral("📤 Images count: ") + QString::number(images.size());
    qDebug().noquote() << QStringLiteral("📤 Video: ") + (video ? video->name : QStringLiteral("null"));
    qDebug().noquote() << QStringLiteral("📤 Deleted Image IDs: [") + ids.join(QStringLiteral(", ")) +
                              QStringLiteral("]");

    MultipartOptions options;
    options.images = std::move(images);
    options.video = std::move(video);
    options.deletedImageIds = std::move(removedImageIds);
    options.imageField = QStringLiteral("images");
    options.videoField = QStringLiteral("video");
    const ApiResult result = co_await m_api->multipart(QStringLiteral("/api/users/profile/"),
                                                       std::move(fields), std::move(options));

    QString summary =
        QStringLiteral("{success: ") + (result.success ? QStringLiteral("true") : QStringLiteral("false"));
    if (result.statusCode)
        summary += QStringLiteral(", statusCode: ") + QString::number(*result.statusCode);
    if (result.success)
        summary += QStringLiteral(", data: ") + shapeOf(result.data);
    summary += QStringLiteral("}");
    qDebug().noquote() << QStringLiteral("📩 Profile Update Result: ") + summary;
    co_return result.success;
}
