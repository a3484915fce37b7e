/*
 * Turns the profile form's raw texts into what the service is sent. formatCoordinate and
 * locationText write a picked point into the location field, and parseLocation reads that field
 * back. buildFields gathers every value into ordered text fields, and it fails only when
 * parseLocation calls the location invalid.
 */
#include "features/profile/presentation/pages/profile_form.h"

#include "core/utils/validators.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace ProfileForm {

QString formatCoordinate(double value) {
    // The shortest-precision flag gives the fewest digits that read back to the same double. For
    // example, 41.3 gives "41.3", and 41.0 gives "41", which the next step turns into "41.0".
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString locationText(double latitude, double longitude) {
    return formatCoordinate(latitude) + QStringLiteral(", ") + formatCoordinate(longitude);
}

Location parseLocation(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !trimmed.contains(u','))
        return {};
    // Text with more than one comma, such as "41,3,69,2", splits into four parts and counts as
    // absent, not invalid.
    const QStringList parts = trimmed.split(u',');
    if (parts.size() != 2)
        return {};
    // A strict decimal (no "nan", "inf", hexadecimal or locale commas) that is finite ("1e400" is not).
    const std::optional<double> latitude = Validators::parseDecimal(parts.at(0).trimmed());
    const std::optional<double> longitude = Validators::parseDecimal(parts.at(1).trimmed());
    if (!latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude))
        return {Location::Kind::invalid};
    return {Location::Kind::point, *latitude, *longitude};
}

std::optional<FormFields> buildFields(const Values &values) {
    FormFields fields{
        {QStringLiteral("organization_name"), values.legalName.trimmed()},
        {QStringLiteral("organization_category"), QString::number(values.categoryId)},
        {QStringLiteral("activity_type"), QString::number(values.activityTypeId)},
        {QStringLiteral("region"), QString::number(values.regionId)},
        {QStringLiteral("district"), QString::number(values.districtId)},
        {QStringLiteral("legal_address"), values.legalAddress.trimmed()},
        {QStringLiteral("contact_phone"), values.phone.trimmed()},
        {QStringLiteral("director_name"), values.director.trimmed()},
    };
    const QString inn = values.inn.trimmed();
    if (!inn.isEmpty())
        fields.append({QStringLiteral("INN"), inn});
    const QString mfo = values.mfo.trimmed();
    if (!mfo.isEmpty())
        fields.append({QStringLiteral("MFO"), mfo});
    const QString founded = values.foundingDate.trimmed();
    if (!founded.isEmpty())
        fields.append({QStringLiteral("founding_year"), founded});

    // An absent location still yields fields, only without coordinates; only an invalid one blocks
    // the update.
    const Location location = parseLocation(values.location);
    if (location.kind == Location::Kind::invalid)
        return std::nullopt;
    if (location.kind == Location::Kind::point) {
        // Always 14 decimals, so 41.3 goes out as "41.30000000000000", whatever its shortest form
        // is.
        fields.append({QStringLiteral("latitude"), QString::number(location.latitude, 'f', 14)});
        fields.append({QStringLiteral("longitude"), QString::number(location.longitude, 'f', 14)});
    }
    return fields;
}

} // namespace ProfileForm
