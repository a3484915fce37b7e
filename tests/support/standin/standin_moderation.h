#pragma once

// The moderation area of the stand-in: the queues of products and seller profiles waiting for review,
// and the moderator's decisions on them.

#include "core/utils/json.h"

#include <QString>
#include <optional>

class StandinRoutes;
struct StandinState;

void registerModerationRoutes(StandinRoutes &routes, StandinState &state);
// After the reference lists and the profiles.
void seedModerationData(StandinState &state);

struct StandinModerationState {
    // GET /api/moderator/pending/ answers a plain list instead of {count, results}.
    bool productsAsPlainList = false;
};

// The pending-list entry and the company detail object of a seller's profile (see profileOf).
Json pendingProfileEntry(const StandinState &state, const Json &profile, const QString &username);
Json companyDetailOf(const StandinState &state, const Json &profile);
// The company detail of a seller account's profile by its profile id, as the companies route answers it
// for profiles that are not (yet) in the directory; nothing when no seller has that profile.
std::optional<Json> sellerProfileDetail(StandinState &state, qint64 profileId);
