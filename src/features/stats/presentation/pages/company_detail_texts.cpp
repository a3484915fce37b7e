/*
 * Decides whether an optional detail value is shown, and writes coordinates in their shortest
 * exact form with a decimal point kept, joined as "latitude, longitude".
 */
#include "features/stats/presentation/pages/company_detail_texts.h"

#include <QLocale>

namespace CompanyDetailTexts {

bool fieldShows(const std::optional<QString> &value) {
    if (!value)
        return false;
    const QString trimmed = value->trimmed();
    return !trimmed.isEmpty() && *value != QLatin1String("-");
}

QString coordinate(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Example: 41 prints as "41" and becomes "41.0"; 41.5 stays "41.5"; a form with an exponent
    // such as "1e-05" is left as it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString location(const CompanyLocation &location) {
    return coordinate(location.latitude.value_or(0.0)) + QStringLiteral(", ") +
           coordinate(location.longitude.value_or(0.0));
}

} // namespace CompanyDetailTexts
