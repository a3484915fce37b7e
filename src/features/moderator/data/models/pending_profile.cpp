#include "features/moderator/data/models/pending_profile.h"

#include "core/utils/json_read.h"

using namespace JsonRead;

PendingProfile PendingProfile::fromJson(const Json &json) {
    requireObject(json);
    PendingProfile profile;
    profile.profileId = optionalWholeNumber(json, "profile_id").value_or(0);
    profile.username = optionalText(json, "username");
    profile.organizationName = optionalText(json, "organization_name");
    profile.organizationCategory = optionalText(json, "organization_category");
    profile.phone = optionalText(json, "phone");
    profile.inn = optionalText(json, "inn");
    profile.region = optionalText(json, "region");
    profile.updatedAt = optionalText(json, "updated_at");
    optionalText(json, "status"); // checked, not kept
    return profile;
}
