/*
 * Parses message timestamps with Qt's ISO parser and turns them into local clock times, local days
 * and date-chip labels. Each helper goes through parse, so an empty or unreadable time gives an
 * empty text or no value.
 */
#include "features/chat/data/models/chat_time.h"

#include "i18n/translations.h"

#include <QLocale>

std::optional<QDateTime> ChatTime::parse(const QString &createdAt) {
    // Surrounding spaces are dropped first, so a time made only of spaces counts as empty.
    const QString text = createdAt.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

QString ChatTime::timeText(const QString &createdAt) {
    const std::optional<QDateTime> moment = parse(createdAt);
    return moment ? moment->toLocalTime().toString(QStringLiteral("HH:mm")) : QString();
}

std::optional<QDate> ChatTime::localDay(const QString &createdAt) {
    const std::optional<QDateTime> moment = parse(createdAt);
    if (!moment)
        return std::nullopt;
    return moment->toLocalTime().date();
}

QString ChatTime::dateText(const QDate &day, const QDate &today) {
    if (day == today)
        return t().chat.today;
    if (day == today.addDays(-1))
        return t().chat.yesterday;
    // Built once on first use; months are always named in Uzbek, whatever the interface language,
    // e.g. 14 December gives "14" followed by the Uzbek month name.
    static const QLocale uzbek(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan);
    return uzbek.toString(day, QStringLiteral("d MMMM"));
}

QString ChatTime::localTimestamp(const QDateTime &moment) {
    const QDateTime local = moment.toLocalTime();
    // Qt writes only milliseconds, so three zeros pad them to six fractional digits: 11:30:05.123
    // becomes 11:30:05.123000.
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
}
