#pragma once

// Comparing a page's picture with its reference picture, the way widget baseline tests do: a pixel is
// off when one of its channels differs by more than `step`; the pictures match while at most `share`
// of the pixels are off (anti-aliasing and font hinting move a few edge pixels, a wrong colour or a
// moved part moves many).

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <cstdlib>

struct PictureTolerance {
    int step = 8;         // per channel, of 255
    double share = 0.0005; // of all pixels: 400 of a 1000 x 800 picture
};

struct PictureDifference {
    bool sameSize = false;
    qint64 offPixels = 0;
    qint64 allPixels = 0;
    int largestStep = 0;
    QImage map; // the reference dimmed, the off pixels in red

    double share() const { return allPixels ? double(offPixels) / double(allPixels) : 1.0; }
    bool within(const PictureTolerance &tolerance) const { return sameSize && share() <= tolerance.share; }
};

inline PictureDifference comparePictures(const QImage &actualIn, const QImage &referenceIn, int step) {
    PictureDifference difference;
    const QImage actual = actualIn.convertToFormat(QImage::Format_RGB32);
    const QImage reference = referenceIn.convertToFormat(QImage::Format_RGB32);
    difference.sameSize = !reference.isNull() && actual.size() == reference.size();
    if (!difference.sameSize)
        return difference;
    difference.allPixels = qint64(actual.width()) * actual.height();
    difference.map = QImage(actual.size(), QImage::Format_RGB32);
    for (int y = 0; y < actual.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(difference.map.scanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int d = qMax(qMax(std::abs(qRed(a[x]) - qRed(r[x])), std::abs(qGreen(a[x]) - qGreen(r[x]))),
                               std::abs(qBlue(a[x]) - qBlue(r[x])));
            difference.largestStep = qMax(difference.largestStep, d);
            if (d > step) {
                ++difference.offPixels;
                out[x] = qRgb(255, 0, 0);
            } else {
                const int grey = qGray(r[x]) / 3;
                out[x] = qRgb(grey, grey, grey);
            }
        }
    }
    return difference;
}

// A picture as the references are kept: opaque 24-bit colour, compressed as far as PNG goes.
inline bool savePicture(const QImage &image, const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.convertToFormat(QImage::Format_RGB888).save(path, "PNG", 0);
}
