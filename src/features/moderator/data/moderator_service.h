#pragma once

#include "core/services/api_service.h"
#include "features/moderator/data/models/moderator_profile_detail.h"
#include "features/moderator/data/models/pending_profile.h"
#include "features/product/data/models/product_model.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// The moderation calls of the service: the queues of products and seller profiles, one profile's
// details, and the moderator's decisions. A failed request gives an empty list or none; a successful
// reply of the wrong shape throws ParseError for the caller to handle.
class ModeratorService {
public:
    explicit ModeratorService(IApiService &api = ApiService::instance());

    QCoro::Task<QList<Product>> getPendingProducts();
    QCoro::Task<QList<PendingProfile>> getPendingProfiles();
    // None when the request fails or the reply holds no profile (`data` null).
    QCoro::Task<std::optional<ModeratorProfileDetail>> getProfileDetail(qint64 profileId);

    // The decision ("approve" or "reject") as a form: the id, the action word and the CSRF field that
    // the client adds. The result map comes back unchanged: whether it counts is the caller's rule.
    QCoro::Task<ApiResult> actionProduct(qint64 productId, QString action);
    QCoro::Task<ApiResult> actionProfile(qint64 profileId, QString action);

private:
    IApiService *m_api;
};
