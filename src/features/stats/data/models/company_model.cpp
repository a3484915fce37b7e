/*
 * Reads the directory's company records from decoded JSON with the JsonRead helpers. Each fromJson
 * first requires an object, then reads its keys. Absent plain texts and numbers fall back to empty
 * and zero, optional ones stay none, and nested parts go through their own fromJson, so a value of
 * the wrong kind throws from the reader that meets it. CompanyDetail::fromJson combines the
 * others, reading the images list itself before building the record.
 */
#include "features/stats/data/models/company_model.h"

#include "core/utils/json_read.h"

namespace {

// An absent or null key gives an empty string; a present value that is not text still throws
// inside optionalText.
QString textOrEmpty(const Json &json, const char *key) {
    return JsonRead::optionalText(json, key).value_or(QString());
}

// The same for whole numbers, falling back to 0.
qint64 numberOrZero(const Json &json, const char *key) {
    return JsonRead::optionalWholeNumber(json, key).value_or(0);
}

// An object part of a detail: none when absent or null, else a JSON object read by the part's reader.
template <typename Part> std::optional<Part> optionalPart(const Json &json, const char *key) {
    // member finds nothing for an absent key, which makes the part none rather than an error.
    const Json *value = JsonRead::member(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        JsonRead::fail(key, "an object");
    return Part::fromJson(*value);
}

} // namespace

Company::Company(qint64 profileId, qint64 userId, QString name, QString category,
                 std::optional<QString> activity, QString region, QString district, QString phone,
                 std::optional<QString> image, qint64 rating, QString joinedDate)
    : profileId(profileId)
    , userId(userId)
    , name(std::move(name))
    , category(std::move(category))
    , activity(std::move(activity))
    , region(std::move(region))
    , district(std::move(district))
    , phone(std::move(phone))
    , image(std::move(image))
    , rating(rating)
    , joinedDate(std::move(joinedDate)) {}

// Unlike CompanyDetail, where category is an object with an id and a name, the list entry reads it
// as text.
Company Company::fromJson(const Json &json) {
    JsonRead::requireObject(json);
    return Company(numberOrZero(json, "profile_id"), numberOrZero(json, "user_id"), textOrEmpty(json, "name"),
                   textOrEmpty(json, "category"), JsonRead::optionalText(json, "activity"),
                   textOrEmpty(json, "region"), textOrEmpty(json, "district"), textOrEmpty(json, "phone"),
                   JsonRead::optionalText(json, "image"), numberOrZero(json, "rating"),
                   textOrEmpty(json, "joined_date"));
}

CompanyCategory CompanyCategory::fromJson(const Json &json) {
    JsonRead::requireObject(json);
    return CompanyCategory(numberOrZero(json, "id"), textOrEmpty(json, "name"));
}

CompanyActivity CompanyActivity::fromJson(const Json &json) {
    JsonRead::requireObject(json);
    return CompanyActivity(numberOrZero(json, "id"), textOrEmpty(json, "name"));
}

CompanyLocation CompanyLocation::fromJson(const Json &json) {
    JsonRead::requireObject(json);
    // The longitude's key is "long"; a coordinate that cannot be read gives none rather than
    // failing the record.
    return CompanyLocation(JsonRead::lenientDecimal(json, "lat"), JsonRead::lenientDecimal(json, "long"));
}

CompanyImage CompanyImage::fromJson(const Json &json) {
    JsonRead::requireObject(json);
    // The result is dropped; the call is made only so that an id that is not a whole number
    // throws.
    JsonRead::optionalWholeNumber(json, "id"); // checked, not kept
    return CompanyImage(textOrEmpty(json, "url"));
}

CompanyDetail::CompanyDetail(qint64 profileId, qint64 userId, QString organizationName,
                             std::optional<QString> description, std::optional<CompanyCategory> category,
                             std::optional<CompanyActivity> activityType, QString region, QString district,
                             std::optional<QString> address, std::optional<CompanyLocation> location,
                             QString phone, std::optional<QString> director,
                             std::optional<QString> foundingYear, QList<CompanyImage> images,
                             std::optional<QString> videoUrl, std::optional<QString> joinedDate)
    : profileId(profileId)
    , userId(userId)
    , organizationName(std::move(organizationName))
    , description(std::move(description))
    , category(std::move(category))
    , activityType(std::move(activityType))
    , region(std::move(region))
    , district(std::move(district))
    , address(std::move(address))
    , location(std::move(location))
    , phone(std::move(phone))
    , director(std::move(director))
    , foundingYear(std::move(foundingYear))
    , images(std::move(images))
    , videoUrl(std::move(videoUrl))
    , joinedDate(std::move(joinedDate)) {}

CompanyDetail CompanyDetail::fromJson(const Json &json) {
    JsonRead::requireObject(json);
    QList<CompanyImage> images;
    // An absent images key leaves the list empty.
    if (const Json *list = JsonRead::member(json, "images")) {
        if (!list->is_array())
            JsonRead::fail("images", "a list");
        // Each element must be an object; the error names the images key and the kind expected.
        for (const Json &element : *list) {
            if (!element.is_object())
                JsonRead::fail("images", "a list of objects");
            images.append(CompanyImage::fromJson(element));
        }
    }
    // Images are read before this call, so a bad images list is the failure reported even when
    // another key is also wrong; among the arguments below, the order of reading is unspecified.
    return CompanyDetail(
        numberOrZero(json, "profile_id"), numberOrZero(json, "user_id"),
        textOrEmpty(json, "organization_name"), JsonRead::optionalText(json, "description"),
        optionalPart<CompanyCategory>(json, "category"), optionalPart<CompanyActivity>(json, "activity_type"),
        textOrEmpty(json, "region"), textOrEmpty(json, "district"), JsonRead::optionalText(json, "address"),
        optionalPart<CompanyLocation>(json, "location"), textOrEmpty(json, "phone"),
        JsonRead::optionalText(json, "director"), JsonRead::optionalText(json, "founding_year"),
        std::move(images), JsonRead::optionalText(json, "video_url"),
        JsonRead::optionalText(json, "joined_date"));
}
