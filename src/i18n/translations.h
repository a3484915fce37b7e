#pragma once

#include "i18n/app_locale.h"
#include "i18n/strings_gen.h"

// The string tree of the current interface language, such as t().core.error. A plain read: whoever
// must follow a change of language listens to LocaleSettings::localeChanged.
const Translations &t();

// The string tree of one language. The four trees are built together on first use and live for the run.
const Translations &stringsFor(AppLocale locale);

// The lookup by full key ("menu.statistics") in the current language, compared exactly; a key the
// language lacks gives the Uzbek text, a key that is not in the table gives nothing.
TranslationLookup lookupByKey(QAnyStringView fullKey);
