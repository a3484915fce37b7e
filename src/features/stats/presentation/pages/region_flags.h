#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Which flag picture the statistics page shows for a region, found by the region's name as the service
// sent it (never a translation).
namespace RegionFlags {
// The all-regions picture, also shown when a name matches no region.
inline constexpr const char *allRegions = "assets/images/flag_uzb/barchasi.png";
// The 13 regions, in lookup order: name (plain apostrophe), asset path.
const QList<QPair<QString, QString>> &table();
// Lower-cased, apostrophe look-alikes made one, "viloyati", "shahri" and "respublikasi" removed, white
// space runs made one blank, trimmed.
QString normalize(const QString &text);
// The asset of the first table row whose normalised name equals the normalised name; the all-regions
// picture (with a diagnostic line) when none does, and for no name.
QString assetFor(const std::optional<QString> &sourceName);
} // namespace RegionFlags
