#pragma once

#include <QList>
#include <QLocale>
#include <QString>

// The interface languages, in their fixed order; Uzbek (Latin script) is the base language.
enum class AppLocale { uz, en, ru, zh };

class AppLocaleUtils {
public:
    static constexpr AppLocale baseLocale = AppLocale::uz;

    // The four languages in list order.
    static const QList<AppLocale> &locales();

    // Language code of a value ("uz", "en", "ru", "zh"); equal to its name.
    static QString languageCode(AppLocale locale);

    // "AppLocale.uz" and so on.
    static QString toString(AppLocale locale);

    // A whole language tag (language, optional script, optional region) to a language of the list;
    // anything that does not match gives the base language. Never fails.
    static AppLocale parse(const QString &tag);

    // Matches language, script and region codes to the list (script and region never change the result
    // with the four languages, but the matching order is kept).
    static AppLocale parseLocaleParts(const QString &language, const QString &script, const QString &region);

    // The framework locales of the four languages, language code only.
    static QList<QLocale> supportedLocales();
};
