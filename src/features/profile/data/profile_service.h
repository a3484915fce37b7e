#pragma once

#include "core/services/api_service.h"
#include "features/auth/data/models/user_model.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// The seller's profile and the reference lists, from the service, and the profile update. Keeps no
// cache. A failed request gives none, an empty list or false; a successful reply of the wrong shape
// throws ParseError, for the caller to handle.
class ProfileService {
public:
    explicit ProfileService(IApiService &api = ApiService::instance());

    QCoro::Task<std::optional<UserProfile>> getProfile();
    QCoro::Task<QList<Region>> getRegions();
    QCoro::Task<QList<District>> getDistricts(qint64 regionId);
    QCoro::Task<QList<OrganizationCategory>> getOrgCategories();
    QCoro::Task<QList<ActivityType>> getActivityTypes();

    // Multipart POST of the profile form: the text fields in the caller's order, one "delete_image_ids"
    // field per removed photo, new photos under "images", the video under "video". True exactly when the
    // service accepted it.
    QCoro::Task<bool> updateProfile(FormFields fields, QList<qint64> removedImageIds,
                                    QList<PickedFile> images, std::optional<PickedFile> video);

private:
    // The elements of a list reply (`data` a list, or `data.results` a list); an empty list otherwise.
    QCoro::Task<Json> _getList(QString path);

    IApiService *m_api;
};
