#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// What both moderation profile records (the queue's entry and the review page's profile) carry alike:
// the organisation's name, its region's name and its phone, each a text or none.
struct ModerationProfileFields {
    std::optional<QString> organizationName;
    std::optional<QString> region;
    std::optional<QString> phone;

    // Reads the keys both records share: `organization_name`, `region` and `phone` (text or absent) into
    // this record, and `profile_id` (a whole number or absent), which it returns for the record that keeps
    // it. Throws ParseError for a value of another kind, or when `json` is no object.
    std::optional<qint64> readSharedFields(const Json &json);
};
