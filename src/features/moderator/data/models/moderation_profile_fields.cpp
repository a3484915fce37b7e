#include "features/moderator/data/models/moderation_profile_fields.h"

#include "core/utils/json_read.h"

using namespace JsonRead;

std::optional<qint64> ModerationProfileFields::readSharedFields(const Json &json) {
    requireObject(json);
    const std::optional<qint64> profileId = optionalWholeNumber(json, "profile_id");
    organizationName = optionalText(json, "organization_name");
    region = optionalText(json, "region");
    phone = optionalText(json, "phone");
    return profileId;
}
