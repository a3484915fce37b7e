#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// The raster pictures under assets/ (the background, the logos, the flag), read from the resources of
// the static library.
class ImageAssets {
public:
    static constexpr const char *background = ":/assets/images/background.jpg";
    static constexpr const char *brandLogo = ":/assets/images/brend_logo_zarn.png";
    static constexpr const char *appLogo = ":/assets/logo.png";
    static constexpr const char *flagUzb = ":/assets/images/flag_uzb.png";

    // The picture at its own size; a null pixmap when it cannot be read.
    static QPixmap load(const QString &resource);
    // The picture fitted into `size` logical pixels (aspect kept), sharp at the device pixel ratio.
    static QPixmap fitted(const QString &resource, const QSize &size, qreal devicePixelRatio);

    // The picture scaled to cover `pixels` (aspect kept) and cut to it around its centre; the source is
    // read for this call only and not kept (the background is larger than the window it fills). A null
    // image when it cannot be read.
    static QImage covering(const QString &resource, const QSize &pixels);

    // Makes the resources of the static library available.
    static void ensureResources();
};
