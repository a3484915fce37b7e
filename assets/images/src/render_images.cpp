// Renders the hand-drawn SVG sources of this folder into the raster images the sign-in pages load.
//
//   g++ -std=c++17 -fPIC render_images.cpp -o /tmp/render_images $(pkg-config --cflags --libs Qt6Svg Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/render_images   (run inside assets/images/src)
//
// Outputs: ../background.jpg, ../brend_logo_zarn.png, ../flag_uzb.png and ../../logo.png (from ../../logo.svg).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <cstdio>

static bool render(const char *source, const char *target, QSize size, bool round, bool opaque) {
    QSvgRenderer svg(QString::fromLatin1(source));
    if (!svg.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", source);
        return false;
    }
    QImage image(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::black : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (round) {
        QPainterPath circle;
        circle.addEllipse(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1));
        painter.setClipPath(circle);
    }
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    if (!image.save(QString::fromLatin1(target), nullptr, opaque ? 90 : -1)) {
        std::fprintf(stderr, "cannot write %s\n", target);
        return false;
    }
    return true;
}

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    bool ok = render("background.svg", "../background.jpg", QSize(1920, 1080), false, true);
    ok = render("brend_logo_zarn.svg", "../brend_logo_zarn.png", QSize(324, 114), false, false) && ok;
    ok = render("flag_uzb.svg", "../flag_uzb.png", QSize(120, 120), true, false) && ok;
    ok = render("../../logo.svg", "../../logo.png", QSize(512, 512), false, false) && ok;
    return ok ? 0 : 1;
}
