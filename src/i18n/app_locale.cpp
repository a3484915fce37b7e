#include "i18n/app_locale.h"

#include <QRegularExpression>

const QList<AppLocale> &AppLocaleUtils::locales() {
    static const QList<AppLocale> list{AppLocale::uz, AppLocale::en, AppLocale::ru, AppLocale::zh};
    return list;
}

QString AppLocaleUtils::languageCode(AppLocale locale) {
    switch (locale) {
    case AppLocale::uz:
        return QStringLiteral("uz");
    case AppLocale::en:
        return QStringLiteral("en");
    case AppLocale::ru:
        return QStringLiteral("ru");
    case AppLocale::zh:
        return QStringLiteral("zh");
    }
    return QStringLiteral("uz");
}

QString AppLocaleUtils::toString(AppLocale locale) {
    return QStringLiteral("AppLocale.") + languageCode(locale);
}

AppLocale AppLocaleUtils::parse(const QString &tag) {
    // Anchored on both ends: "en\n" or " en" is no tag.
    static const QRegularExpression pattern(
        QStringLiteral("\\A([a-z]{2,3})(?:[_-]([A-Za-z]{4}))?(?:[_-]([A-Z]{2}|[0-9]{3}))?\\z"));
    const auto match = pattern.match(tag);
    if (!match.hasMatch())
        return baseLocale;
    return parseLocaleParts(match.captured(1), match.captured(2), match.captured(3));
}

AppLocale AppLocaleUtils::parseLocaleParts(const QString &language, const QString &script,
                                           const QString &region) {
    // The four languages carry no script and no region code.
    const QString ownScript;
    const QString ownRegion;
    for (AppLocale l : locales()) {
        if (languageCode(l) == language && ownScript == script && ownRegion == region)
            return l;
    }
    QList<AppLocale> sameLanguage;
    for (AppLocale l : locales()) {
        if (languageCode(l) == language)
            sameLanguage.append(l);
    }
    if (sameLanguage.size() == 1)
        return sameLanguage.first();
    if (sameLanguage.isEmpty()) {
        for (AppLocale l : locales()) {
            if (!region.isEmpty() && ownRegion == region)
                return l;
        }
        return baseLocale;
    }
    return sameLanguage.first();
}

QList<QLocale> AppLocaleUtils::supportedLocales() {
    QList<QLocale> result;
    for (AppLocale l : locales())
        result.append(QLocale(languageCode(l)));
    return result;
}
