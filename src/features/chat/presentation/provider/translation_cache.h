#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <optional>

// Translations of message texts for the whole run, keyed by the target code and the full text (two
// texts never share an entry). Only real translations are kept: a failure is never stored.
class TranslationCache {
public:
    std::optional<QString> find(const QString &code, const QString &text) const;
    void store(const QString &code, const QString &text, const QString &translation);
    qsizetype size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

private:
    QHash<QPair<QString, QString>, QString> m_entries;
};
