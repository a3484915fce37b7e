#include "i18n/translations.h"

#include "i18n/locale_settings.h"

static_assert(kStringLanguageCount == 4, "the string table has one column per AppLocale");

namespace {

// The columns of the string table follow the order of AppLocale.
int columnOf(AppLocale locale) {
    switch (locale) {
    case AppLocale::uz:
        return 0;
    case AppLocale::en:
        return 1;
    case AppLocale::ru:
        return 2;
    case AppLocale::zh:
        return 3;
    }
    return 0;
}

} // namespace

const Translations &stringsFor(AppLocale locale) {
    return stringTree(columnOf(locale));
}

const Translations &t() {
    return stringsFor(LocaleSettings::instance().currentLocale());
}

TranslationLookup lookupByKey(QAnyStringView fullKey) {
    return t()[fullKey];
}
