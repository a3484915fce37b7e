#include "i18n/interface_languages.h"

const QList<InterfaceLanguage> &interfaceLanguages() {
    static const QList<InterfaceLanguage> languages{
        {AppLocale::uz, QStringLiteral("O'zbekcha"), QStringLiteral("🇺🇿")},
        {AppLocale::ru, QStringLiteral("Русский"), QStringLiteral("🇷🇺")},
        {AppLocale::en, QStringLiteral("English"), QStringLiteral("🇬🇧")},
        {AppLocale::zh, QStringLiteral("中文"), QStringLiteral("🇨🇳")},
    };
    return languages;
}

const InterfaceLanguage &interfaceLanguage(AppLocale locale) {
    for (const InterfaceLanguage &language : interfaceLanguages()) {
        if (language.locale == locale)
            return language;
    }
    return interfaceLanguages().first();
}
