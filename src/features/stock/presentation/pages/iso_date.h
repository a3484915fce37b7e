#pragma once

#include <QDate>
#include <QStringView>
#include <optional>

// The calendar date of an ISO 8601 date or date-time text: a date ("2025-04-15", or "20250415"),
// optionally followed by "T" or a blank and a time of day (hours, then optional minutes, seconds and a
// fraction after "." or ","), optionally followed by "Z" or an offset ("+05:00", "-0300", "+05"). A
// text with a zone gives the date of that moment in UTC; one without gives the date as written.
// Nothing for a text that does not read so, or names a day or time that does not exist.
std::optional<QDate> isoCalendarDate(QStringView text);
