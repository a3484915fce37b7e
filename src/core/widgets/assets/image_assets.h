#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

// The raster pictures under assets/ (the background, the logos, the flag), read from the resources of
// the static library.
class ImageAssets {
public:
    static constexpr const char *background = ":/assets/images/background.jpg";
    static constexpr const char *brandLogo = ":/assets/images/brend_logo_zarn.png";
    static constexpr const char *appLogo = ":/assets/logo.png";
    static constexpr const char *flagUzb = ":/assets/images/flag_uzb.png";

    // The picture at its own size, read for this call; a null pixmap when it cannot be read.
    static QPixmap load(const QString &resource);
    // The picture fitted into `size` logical pixels (aspect kept), sharp at the device pixel ratio.
    static QPixmap fitted(const QString &resource, const QSize &size, qreal devicePixelRatio);

    // The picture read for covering `pixels` (aspect kept) with half the detail the covering needs: the
    // JPEG decoder reduces it by eighths while it decodes, so the whole-size picture is never held, and
    // what is kept (three bytes a pixel when opaque) is under a quarter of the covering picture's memory.
    // Meant for soft backgrounds, drawn with drawCovering. A null image when it cannot be read.
    static QImage coverSource(const QString &resource, const QSize &pixels);
    // Draws `source` scaled (smoothly) to cover `target`, aspect kept, cut around its centre.
    static void drawCovering(QPainter &painter, const QRectF &target, const QImage &source);
};
