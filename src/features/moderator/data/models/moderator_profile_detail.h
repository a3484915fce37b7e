#pragma once

#include "core/utils/json.h"
#include "features/auth/data/models/user_model.h"
#include "features/moderator/data/models/moderation_profile_fields.h"

#include <QList>
#include <QString>
#include <optional>

// One seller profile as the moderator's review page shows it (the company detail reply): the shared
// organisation name, region and phone, and the fields below.
struct ModeratorProfileDetail : ModerationProfileFields {
    std::optional<Json> category;     // the object as received; shown by its "name"
    std::optional<Json> activityType; // the same
    std::optional<QString> district;
    std::optional<QString> address;
    std::optional<QString> director;
    std::optional<QString> foundingYear;
    QList<ProfileImage> images; // addresses as received

    // The name shown for the category or activity type object: its "name" text (another kind of value
    // in its text form), none when there is no object or no name.
    static std::optional<QString> nameOf(const std::optional<Json> &object);

    // Reads the sixteen keys of the reply; a value of the wrong kind under any of them, or a photo entry
    // without a whole-number `id` and a text `url`, throws ParseError.
    static ModeratorProfileDetail fromJson(const Json &json);
};
