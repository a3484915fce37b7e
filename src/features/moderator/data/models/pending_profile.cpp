#include "features/moderator/data/models/pending_profile.h"

#include "core/utils/json_read.h"

using namespace JsonRead;

PendingProfile PendingProfile::fromJson(const Json &json) {
    PendingProfile profile;
    profile.profileId = profile.readSharedFields(json).value_or(0);
    profile.username = optionalText(json, "username");
    profile.organizationCategory = optionalText(json, "organization_category");
    profile.inn = optionalText(json, "inn");
    profile.updatedAt = optionalText(json, "updated_at");
    optionalText(json, "status"); // checked, not kept
    return profile;
}
