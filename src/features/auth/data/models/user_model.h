#pragma once

#include "core/utils/json.h"
#include "core/utils/json_read.h"
#include "core/utils/parse_error.h"

#include <QList>
#include <QString>
#include <optional>

// One photo of a profile: its id and its address as received.
struct ProfileImage {
    qint64 id = 0;
    QString url;

    ProfileImage(qint64 id, QString url)
        : id(id)
        , url(std::move(url)) {}

    // `id` a JSON integer and `url` a JSON string, both required; throws ParseError otherwise.
    static ProfileImage fromJson(const Json &json);
};

// The organisation's profile as the service gives it. Every field is optional (absent is a value of its
// own); `images` is never absent.
struct UserProfile {
    std::optional<QString> organizationName;
    std::optional<QString> role; // lower-cased text form of whatever was sent
    std::optional<qint64> organizationCategoryId;
    std::optional<qint64> activityTypeId;
    std::optional<QString> foundingYear;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<qint64> regionId;
    std::optional<qint64> districtId;
    std::optional<QString> legalAddress;
    std::optional<QString> inn;
    std::optional<QString> mfo;
    std::optional<QString> contactPhone;
    std::optional<QString> directorName;
    QList<ProfileImage> images;
    std::optional<QString> videoUrl;

    UserProfile() = default;
    UserProfile(std::optional<QString> organizationName, std::optional<QString> role,
                std::optional<qint64> organizationCategoryId, std::optional<qint64> activityTypeId,
                std::optional<QString> foundingYear, std::optional<double> latitude,
                std::optional<double> longitude, std::optional<qint64> regionId,
                std::optional<qint64> districtId, std::optional<QString> legalAddress,
                std::optional<QString> inn, std::optional<QString> mfo, std::optional<QString> contactPhone,
                std::optional<QString> directorName, QList<ProfileImage> images,
                std::optional<QString> videoUrl);

    // Throws ParseError when any value is of the wrong kind; there is no partial record.
    static UserProfile fromJson(const Json &json);
};

struct Region {
    qint64 id = 0;
    QString name;       // the name shown (a translated copy changes it)
    QString sourceName; // the name as the service sent it

    Region(qint64 id, QString name, QString sourceName)
        : id(id)
        , name(std::move(name))
        , sourceName(std::move(sourceName)) {}
    static Region fromJson(const Json &json);
};

struct District {
    qint64 id = 0;
    QString name;

    District(qint64 id, QString name)
        : id(id)
        , name(std::move(name)) {}
    static District fromJson(const Json &json);
};

struct OrganizationCategory {
    qint64 id = 0;
    QString name;

    OrganizationCategory(qint64 id, QString name)
        : id(id)
        , name(std::move(name)) {}
    static OrganizationCategory fromJson(const Json &json);
};

struct ActivityType {
    qint64 id = 0;
    QString name;

    ActivityType(qint64 id, QString name)
        : id(id)
        , name(std::move(name)) {}
    static ActivityType fromJson(const Json &json);
};
