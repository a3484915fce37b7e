#pragma once

#include "core/utils/json.h"
#include "core/utils/parse_error.h"

#include <QList>
#include <QString>
#include <optional>

// The market directory's records. Each reader takes one decoded JSON object; null counts as an absent
// key, a present value of the wrong kind throws ParseError (nothing is converted, but the coordinates).

// One entry of the company list. Its category and activity type come as names, never as ids.
struct Company {
    qint64 profileId = 0;
    qint64 userId = 0;
    QString name;
    QString category;
    std::optional<QString> activity;
    QString region;
    QString district;
    QString phone;
    std::optional<QString> image; // the logo's path or address as received
    qint64 rating = 0;
    QString joinedDate;

    Company() = default;
    Company(qint64 profileId, qint64 userId, QString name, QString category, std::optional<QString> activity,
            QString region, QString district, QString phone, std::optional<QString> image, qint64 rating,
            QString joinedDate);

    static Company fromJson(const Json &json);
};

struct CompanyCategory {
    qint64 id = 0;
    QString name;

    CompanyCategory(qint64 id, QString name)
        : id(id)
        , name(std::move(name)) {}
    static CompanyCategory fromJson(const Json &json);
};

struct CompanyActivity {
    qint64 id = 0;
    QString name;

    CompanyActivity(qint64 id, QString name)
        : id(id)
        , name(std::move(name)) {}
    static CompanyActivity fromJson(const Json &json);
};

// A company's place in degrees. Each coordinate is read leniently: a number or a decimal text; anything
// else (letters, "nan", "inf", a value out of range of a double) gives none, never a failure.
struct CompanyLocation {
    std::optional<double> latitude;
    std::optional<double> longitude;

    CompanyLocation(std::optional<double> latitude, std::optional<double> longitude)
        : latitude(latitude)
        , longitude(longitude) {}
    static CompanyLocation fromJson(const Json &json);
};

// One photo of a company; its `id`, when sent, must be a whole number and is not kept.
struct CompanyImage {
    QString url;

    explicit CompanyImage(QString url)
        : url(std::move(url)) {}
    static CompanyImage fromJson(const Json &json);
};

// One company's full record.
struct CompanyDetail {
    qint64 profileId = 0;
    qint64 userId = 0;
    QString organizationName;
    std::optional<QString> description;
    std::optional<CompanyCategory> category;
    std::optional<CompanyActivity> activityType;
    QString region;
    QString district;
    std::optional<QString> address;
    std::optional<CompanyLocation> location;
    QString phone;
    std::optional<QString> director;
    std::optional<QString> foundingYear;
    QList<CompanyImage> images;
    std::optional<QString> videoUrl;
    std::optional<QString> joinedDate;

    CompanyDetail(qint64 profileId, qint64 userId, QString organizationName,
                  std::optional<QString> description, std::optional<CompanyCategory> category,
                  std::optional<CompanyActivity> activityType, QString region, QString district,
                  std::optional<QString> address, std::optional<CompanyLocation> location, QString phone,
                  std::optional<QString> director, std::optional<QString> foundingYear,
                  QList<CompanyImage> images, std::optional<QString> videoUrl,
                  std::optional<QString> joinedDate);

    static CompanyDetail fromJson(const Json &json);
};
