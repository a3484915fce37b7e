#pragma once

#include "i18n/app_locale.h"

#include <QList>
#include <QString>

// One interface language as the language selectors show it.
struct InterfaceLanguage {
    AppLocale locale;
    QString nativeName; // the language's own name, "O'zbekcha"
    QString flag;       // the flag emoji shown beside it

    QString code() const { return AppLocaleUtils::languageCode(locale); }
};

// The languages in the selectors' order (Russian before English, unlike the languages' own order).
const QList<InterfaceLanguage> &interfaceLanguages();
// The entry of a language.
const InterfaceLanguage &interfaceLanguage(AppLocale locale);
