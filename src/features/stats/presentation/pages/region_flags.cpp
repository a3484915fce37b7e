/*
 * Maps a region name from the service to a flag asset path. A fixed list of 13 names is turned
 * once into name and path pairs, the path being the lower-cased name without apostrophes. Lookups
 * normalise both sides, take the first equal pair and fall back to the all-regions picture.
 */
#include "features/stats/presentation/pages/region_flags.h"

#include <QDebug>
#include <QRegularExpression>

namespace RegionFlags {

const QList<QPair<QString, QString>> &table() {
    // Built on the first call and kept for the rest of the run; later calls return the same list.
    static const QList<QPair<QString, QString>> rows = [] {
        static const char *const names[] = {
            "Andijon",  "Qashqadaryo", "Buxoro",      "Qoraqalpog'iston", "Farg'ona", "Samarqand", "Jizzax",
            "Sirdaryo", "Namangan",    "Surxondaryo", "Navoiy",           "Xorazm",   "Toshkent"};
        QList<QPair<QString, QString>> list;
        for (const char *name : names) {
            const QString text = QString::fromUtf8(name);
            QString file = text.toLower();
            // E.g. "Farg'ona" gives the path "assets/images/flag_uzb/fargona.png".
            file.remove(QLatin1Char('\''));
            list.append({text, QStringLiteral("assets/images/flag_uzb/") + file + QStringLiteral(".png")});
        }
        return list;
    }();
    return rows;
}

QString normalize(const QString &text) {
    QString out = text.toLower();
    // Grave accent, right and left single quotes and the modifier apostrophe all become a plain
    // apostrophe, so "Farg‘ona viloyati" and "Farg'ona" both normalise to "farg'ona".
    for (const QChar look : {QChar(0x0060), QChar(0x2019), QChar(0x2018), QChar(0x02BC)})
        out.replace(look, QLatin1Char('\''));
    for (const char *word : {"viloyati", "shahri", "respublikasi"})
        out.remove(QLatin1String(word));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    out.replace(blanks, QStringLiteral(" "));
    return out.trimmed();
}

QString assetFor(const std::optional<QString> &sourceName) {
    if (!sourceName)
        return QString::fromLatin1(allRegions);
    const QString clean = normalize(*sourceName);
    // Table names are normalised on every call as well; the first row that matches wins.
    for (const auto &[name, asset] : table()) {
        if (normalize(name) == clean)
            return asset;
    }
    qDebug().noquote() << QStringLiteral("Region image not found for: ") + *sourceName +
                              QStringLiteral(" (clean: ") + clean + QStringLiteral(")");
    return QString::fromLatin1(allRegions);
}

} // namespace RegionFlags
