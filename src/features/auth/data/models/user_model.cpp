#include "features/auth/data/models/user_model.h"

using namespace JsonRead;

ProfileImage ProfileImage::fromJson(const Json &json) {
    requireObject(json);
    return ProfileImage(requiredWholeNumber(json, "id"), requiredText(json, "url"));
}

UserProfile::UserProfile(std::optional<QString> organizationName, std::optional<QString> role,
                         std::optional<qint64> organizationCategoryId, std::optional<qint64> activityTypeId,
                         std::optional<QString> foundingYear, std::optional<double> latitude,
                         std::optional<double> longitude, std::optional<qint64> regionId,
                         std::optional<qint64> districtId, std::optional<QString> legalAddress,
                         std::optional<QString> inn, std::optional<QString> mfo,
                         std::optional<QString> contactPhone, std::optional<QString> directorName,
                         QList<ProfileImage> images, std::optional<QString> videoUrl)
    : organizationName(std::move(organizationName))
    , role(std::move(role))
    , organizationCategoryId(organizationCategoryId)
    , activityTypeId(activityTypeId)
    , foundingYear(std::move(foundingYear))
    , latitude(latitude)
    , longitude(longitude)
    , regionId(regionId)
    , districtId(districtId)
    , legalAddress(std::move(legalAddress))
    , inn(std::move(inn))
    , mfo(std::move(mfo))
    , contactPhone(std::move(contactPhone))
    , directorName(std::move(directorName))
    , images(std::move(images))
    , videoUrl(std::move(videoUrl)) {}

UserProfile UserProfile::fromJson(const Json &json) {
    requireObject(json);

    // Read for their kind only; none of them is kept.
    optionalWholeNumber(json, "id");
    for (const char *key :
         {"status", "status_text", "organization_category_name", "activity_type_name", "P_C"})
        optionalText(json, key);

    std::optional<QString> role;
    if (const Json *value = member(json, "role"))
        role = textForm(*value).toLower();

    QList<ProfileImage> images;
    if (const Json *list = member(json, "images")) {
        if (!list->is_array())
            fail("images", "a list");
        for (const Json &element : *list)
            images.append(ProfileImage::fromJson(element));
    }

    return UserProfile(
        optionalText(json, "organization_name"), std::move(role),
        optionalWholeNumber(json, "organization_category_id"), optionalWholeNumber(json, "activity_type_id"),
        optionalText(json, "founding_year"), lenientDecimal(json, "latitude"),
        lenientDecimal(json, "longitude"), optionalWholeNumber(json, "region"),
        optionalWholeNumber(json, "district"), optionalText(json, "legal_address"), optionalText(json, "INN"),
        optionalText(json, "MFO"), optionalText(json, "contact_phone"), optionalText(json, "director_name"),
        std::move(images), optionalText(json, "video_url"));
}

Region Region::fromJson(const Json &json) {
    requireObject(json);
    const qint64 id = requiredWholeNumber(json, "id");
    const QString name = requiredText(json, "name");
    return Region(id, name, name);
}

District District::fromJson(const Json &json) {
    requireObject(json);
    const qint64 id = requiredWholeNumber(json, "id");
    return District(id, requiredText(json, "name"));
}

OrganizationCategory OrganizationCategory::fromJson(const Json &json) {
    requireObject(json);
    const qint64 id = requiredWholeNumber(json, "id");
    return OrganizationCategory(id, requiredText(json, "name"));
}

ActivityType ActivityType::fromJson(const Json &json) {
    requireObject(json);
    const qint64 id = requiredWholeNumber(json, "id");
    return ActivityType(id, requiredText(json, "name"));
}
