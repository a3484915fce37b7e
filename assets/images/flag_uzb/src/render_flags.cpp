// Renders the flag drawings of this folder (written by make_flags.py) into the PNG files of the
// statistics page, one folder up.
//
//   g++ -std=c++17 -fPIC render_flags.cpp -o /tmp/render_flags $(pkg-config --cflags --libs Qt6Svg Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/render_flags   (run inside assets/images/flag_uzb/src)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList sources = QDir(QStringLiteral(".")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    int failures = 0;
    for (const QString &source : sources) {
        QSvgRenderer svg(source);
        if (!svg.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(source));
            ++failures;
            continue;
        }
        QImage image(QSize(600, 400), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        svg.render(&painter, QRectF(0, 0, 600, 400));
        painter.end();
        const QString target =
            QStringLiteral("../") + QFileInfo(source).completeBaseName() + QStringLiteral(".png");
        if (!image.save(target)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
