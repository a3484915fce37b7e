#pragma once

// The moderation area of the stand-in: the queues of products and seller profiles waiting for review,
// and the moderator's decisions on them.

#include "core/utils/json.h"

#include <QString>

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
