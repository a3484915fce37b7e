#pragma once

#include "core/utils/json.h"
#include "features/moderator/data/models/moderation_profile_fields.h"

#include <QString>
#include <optional>

// One seller profile in the moderator's queue, as the pending list gives it: the shared organisation
// name, region and phone, and the fields below.
struct PendingProfile : ModerationProfileFields {
    qint64 profileId = 0; // 0 when the reply has none
    std::optional<QString> username;
    std::optional<QString> organizationCategory; // the category's name
    std::optional<QString> inn;                  // tax number
    std::optional<QString> updatedAt;            // as received

    // Every text key must hold text or be absent, `profile_id` a whole number or be absent; `status` is
    // checked the same way but not kept. Throws ParseError otherwise.
    static PendingProfile fromJson(const Json &json);
};
