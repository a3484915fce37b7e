#include "features/moderator/data/models/moderator_profile_detail.h"

#include "core/utils/json_read.h"

using namespace JsonRead;

namespace {

std::optional<Json> optionalObject(const Json &json, const char *key) {
    const Json *value = member(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        fail(key, "an object");
    return *value;
}

} // namespace

std::optional<QString> ModeratorProfileDetail::nameOf(const std::optional<Json> &object) {
    if (!object || !object->is_object())
        return std::nullopt;
    const auto it = object->find("name");
    if (it == object->end() || it->is_null())
        return std::nullopt;
    return textForm(*it);
}

ModeratorProfileDetail ModeratorProfileDetail::fromJson(const Json &json) {
    ModeratorProfileDetail detail;
    detail.readSharedFields(json); // the profile id is checked, not kept
    optionalWholeNumber(json, "user_id");
    detail.category = optionalObject(json, "category");
    detail.activityType = optionalObject(json, "activity_type");
    detail.district = optionalText(json, "district");
    detail.address = optionalText(json, "address");
    detail.director = optionalText(json, "director");
    detail.foundingYear = optionalText(json, "founding_year");
    optionalText(json, "description");
    optionalObject(json, "location");
    optionalText(json, "video_url");
    optionalText(json, "joined_date");
    if (const Json *images = member(json, "images")) {
        if (!images->is_array())
            fail("images", "a list");
        for (const Json &element : *images)
            detail.images.append(ProfileImage::fromJson(element));
    }
    return detail;
}
