#include "features/stock/presentation/pages/iso_date.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

std::optional<QDate> isoCalendarDate(QStringView text) {
    // year, month, day; then hours, minutes, seconds, fraction; then the zone: Z, or sign, hours, minutes.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-?(\\d\\d)-?(\\d\\d)"
                       "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                       "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const QRegularExpressionMatch m = form.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (!m.hasCaptured(4))
        return date;

    const int hours = m.capturedView(4).toInt();
    const int minutes = m.hasCaptured(5) ? m.capturedView(5).toInt() : 0;
    const int seconds = m.hasCaptured(6) ? m.capturedView(6).toInt() : 0;
    // Milliseconds from the first three digits of the fraction; further digits do not move the day.
    const int millis = m.hasCaptured(7)
                           ? m.capturedView(7).left(3).toString().leftJustified(3, QLatin1Char('0')).toInt()
                           : 0;
    const QTime time(hours, minutes, seconds, millis);
    if (!time.isValid())
        return std::nullopt;
    if (!m.hasCaptured(8))
        return date; // a local time: its date as written

    int offsetSeconds = 0;
    if (m.hasCaptured(9)) {
        const int offsetHours = m.capturedView(10).toInt();
        const int offsetMinutes = m.hasCaptured(11) ? m.capturedView(11).toInt() : 0;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60;
        if (m.capturedView(9) == QLatin1String("-"))
            offsetSeconds = -offsetSeconds;
    }
    const QDateTime moment(date, time, QTimeZone(offsetSeconds));
    return moment.toUTC().date();
}
