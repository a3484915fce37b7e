#pragma once

#include "core/services/interfaces.h"
#include "i18n/app_locale.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

// Translates the Uzbek names the service sends (regions, categories, activity types, company texts) into
// the interface language: from the run's cache, then from three built-in dictionaries, then through the
// outside machine-translation service. A failure gives the text back unchanged and is not remembered.
class TranslationService {
public:
    // The instance of the run, created on first use.
    static TranslationService &instance();

    // The text in the current target language, or unchanged (Uzbek interface, empty text, failure).
    QCoro::Task<QString> translate(QString text);

    // Whether the interface language is not Uzbek; callers skip translating a list otherwise.
    bool needsTranslation() const;
    // "uz", "en", "ru" or "zh-cn", by the current interface language.
    QString currentTargetLang() const;
    static QString targetCodeFor(AppLocale locale);

    // Lower-cased, the apostrophe look-alikes made one, white space trimmed at both ends.
    static QString _normalize(const QString &text);

    // The built-in dictionary's translation of a name (exact, trimmed, then normalised), or nothing.
    static std::optional<QString> dictionaryLookup(const QString &text, const QString &targetCode);

    // The client of the outside service (a LibreTranslate client unless replaced; tests give a fake).
    void setTranslator(std::shared_ptr<IMachineTranslator> translator);
    // Forgets every cached translation (tests only; the application never clears the cache).
    void clearCacheForTests();
    qsizetype cacheSize() const { return m_cache.size(); }

private:
    TranslationService();

    std::shared_ptr<IMachineTranslator> m_translator;
    // By target code and the whole text as given.
    QHash<QPair<QString, QString>, QString> m_cache;
};
