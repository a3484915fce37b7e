#pragma once

#include "core/services/api_service.h"

#include <QString>
#include <optional>

// The profile form's rules that need no widget: how coordinates are written into the location field
// and how the form's values become the text fields of the profile update.
namespace ProfileForm {

// A coordinate in its shortest form that reads back to the same value, with ".0" for whole numbers.
QString formatCoordinate(double value);
// "<latitude>, <longitude>", each in its shortest form.
QString locationText(double latitude, double longitude);

struct Location {
    enum class Kind { absent, invalid, point };
    Kind kind = Kind::absent;
    double latitude = 0;
    double longitude = 0;
};
// The location field's text: nothing to send when it is empty or not two parts split by one comma; a
// point when both parts are finite decimal numbers; invalid otherwise ("41.3,abc", "nan", "1e400").
Location parseLocation(const QString &text);

struct Values {
    QString legalName;
    QString legalAddress;
    QString phone;
    QString director;
    QString inn;
    QString mfo;
    QString foundingDate;
    QString location;
    qint64 categoryId = 0;
    qint64 activityTypeId = 0;
    qint64 regionId = 0;
    qint64 districtId = 0;
};

// The update's text fields in the order the service gets them, or nothing when the location is
// invalid. Texts are trimmed; the tax number, bank code and founding date only when not empty; the
// coordinates with 14 digits after the point.
std::optional<FormFields> buildFields(const Values &values);

} // namespace ProfileForm
