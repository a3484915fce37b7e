#include "checks/hostile_pictures.h"
#include "checks/process_memory.h"
#include "core/services/picture_decoder.h"
#include "core/services/picture_header.h"

#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace {
constexpr qint64 kMiB = 1024 * 1024;

QByteArray progressivePhoto() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(HostilePictures::photo(QSize(4000, 3000)));
    return bytes;
}
} // namespace

class TestPictureDecoder : public QObject {
    Q_OBJECT

private slots:
    // A picture from outside costs what its box costs, whatever its bytes claim: each is refused at once
    // or decoded within its box, in bounded memory and time.
    void aHostilePictureCostsWhatItsBoxCosts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("expected"); // invalid: refused
        QTest::addColumn<int>("peakMiB");
        QTest::addColumn<int>("ms");
        const QSize bubble(560, 400);
        using namespace HostilePictures;
        QTest::newRow("progressive JPEG claiming 40,000 x 40,000")
            << progressiveBomb() << bubble << QSize() << 16 << 1000;
        QTest::newRow("the same at 4:4:4") << progressiveBomb(true) << bubble << QSize() << 16 << 1000;
        QTest::newRow("baseline JPEG claiming 40,000 x 40,000")
            << baselineBomb() << bubble << QSize() << 16 << 1000;
        QTest::newRow("GIF of a 5000 x 6000 canvas around a 1 x 1 frame")
            << canvasGif() << bubble << bubble << 16 << 1000;
        QTest::newRow("GIF of 10,000 frames") << manyFramesGif() << bubble << QSize(16, 16) << 16 << 2000;
        QTest::newRow("PNG with 1,000 compressed text chunks")
            << textChunksPng() << bubble << QSize(16, 16) << 32 << 2000;
        QTest::newRow("720 x 40,000 PNG for a cover box")
            << longScreenshot() << bubble << bubble << 256 << 10000;
        QTest::newRow("a progressive photo of 4000 x 3000")
            << progressivePhoto() << bubble << bubble << 256 << 5000;
        QTest::newRow("a WebP photo") << webpPhoto() << bubble << bubble << 64 << 3000;
    }
    void aHostilePictureCostsWhatItsBoxCosts() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, box);
        QFETCH(QSize, expected);
        QFETCH(int, peakMiB);
        QFETCH(int, ms);
        // A missing image-format plugin makes the WebP row fail here, never skip.
        QVERIFY2(!bytes.isEmpty(), "the picture could not be made (is qt6-image-formats-plugins installed?)");
        QVERIFY(ProcessMemory::resetPeak());
        const qint64 before = ProcessMemory::statusBytes("VmRSS");
        QElapsedTimer timer;
        timer.start();
        const QImage image =
            PictureDecoder::decode(bytes, {PictureBox{box}, PictureDecoder::Formats::pictures, {}});
        const qint64 elapsed = timer.elapsed();
        const qint64 peak = ProcessMemory::statusBytes("VmHWM") - before;
        QVERIFY2(peak < peakMiB * kMiB, qPrintable(QString::number(peak / kMiB) + " MiB"));
        QVERIFY2(elapsed < ms, qPrintable(QString::number(elapsed) + " ms"));
        QCOMPARE(image.isNull(), !expected.isValid());
        if (expected.isValid())
            QCOMPARE(image.size(), expected);
    }

    // The work is read from the header's own fields before any pixel is: the coefficients of a
    // progressive JPEG's whole stored picture, a GIF's whole canvas.
    void theWorkIsReadFromTheHeader_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("least");
        QTest::addColumn<double>("most");
        using namespace HostilePictures;
        // 40,000 x 40,000 at 4:2:0: 25 M luminance blocks and two times 6.25 M colour blocks, 128 bytes each.
        QTest::newRow("progressive 4:2:0") << progressiveBomb() << 4.8e9 << 4.9e9;
        QTest::newRow("progressive 4:4:4") << progressiveBomb(true) << 9.6e9 << 9.7e9;
        // Scaled by 8 while decoded: the clip of 5,000 rows, a strip, no coefficients kept.
        QTest::newRow("baseline") << baselineBomb() << 5e6 << 120e6;
        // Its 1 x 1 frame decoded alone and drawn on a picture of the box's size.
        QTest::newRow("GIF canvas") << canvasGif() << 0.8e6 << 1e6;
        QTest::newRow("long screenshot") << longScreenshot() << 115e6 << 120e6;
    }
    void theWorkIsReadFromTheHeader() {
        QFETCH(QByteArray, bytes);
        QFETCH(double, least);
        QFETCH(double, most);
        const qint64 work = PictureDecoder::workOf(
            bytes, {PictureBox{QSize(560, 400)}, PictureDecoder::Formats::pictures, {}});
        QVERIFY2(work >= least && work <= most, qPrintable(QString::number(work)));
    }

    // What comes out is never larger than the box: a cover fit at most the box both ways, centred, an
    // inside fit within it; a picture smaller than its box is not enlarged.
    void theResultNeverPassesItsBox_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QSize>("expected");
        for (const char *format : {"JPEG", "PNG", "BMP"}) {
            QTest::addRow("%s, wide for a cover box", format)
                << QByteArray(format) << QSize(3000, 1000) << QSize(300, 200) << false << QSize(300, 200);
            QTest::addRow("%s, tall for a cover box", format)
                << QByteArray(format) << QSize(500, 4000) << QSize(300, 200) << false << QSize(300, 200);
            QTest::addRow("%s, wide inside a box", format)
                << QByteArray(format) << QSize(3000, 1000) << QSize(300, 200) << true << QSize(300, 100);
            QTest::addRow("%s, narrower than its cover box", format)
                << QByteArray(format) << QSize(200, 900) << QSize(300, 200) << false << QSize(200, 200);
            QTest::addRow("%s, smaller than its box", format)
                << QByteArray(format) << QSize(100, 50) << QSize(300, 200) << false << QSize(100, 50);
        }
    }
    void theResultNeverPassesItsBox() {
        QFETCH(QByteArray, format);
        QFETCH(QSize, stored);
        QFETCH(QSize, box);
        QFETCH(bool, inside);
        QFETCH(QSize, expected);
        // Red at the left and top, blue at the right and bottom, green in the middle: the centre is kept.
        QImage picture(stored, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const int band = std::min(stored.width(), stored.height()) / 10;
        QPainter painter(&picture);
        painter.fillRect(0, 0, stored.width(), band, Qt::red);
        painter.fillRect(0, 0, band, stored.height(), Qt::red);
        painter.fillRect(0, stored.height() - band, stored.width(), band, Qt::blue);
        painter.fillRect(stored.width() - band, 0, band, stored.height(), Qt::blue);
        painter.end();
        const PictureBox pictureBox{box, inside ? PictureBox::Fit::inside : PictureBox::Fit::cover};
        const QImage image = PictureDecoder::decode(imageBytes(picture, format.constData()),
                                                    {pictureBox, PictureDecoder::Formats::pictures, {}});
        QCOMPARE(image.size(), expected);
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        QVERIFY2(centre.green() > 200 && centre.red() < 60, qPrintable(centre.name()));
    }

    // A GIF's first frame is drawn where it lies on its canvas, the rest clear, scaled with the canvas.
    void aGifsFrameIsDrawnWhereItLiesOnItsCanvas() {
        const QByteArray gif = HostilePictures::gif(QSize(100, 100), 1); // one red pixel at the corner
        const QImage image = PictureDecoder::decode(
            gif, {PictureBox{QSize(50, 50), PictureBox::Fit::inside}, PictureDecoder::Formats::pictures, {}});
        QCOMPARE(image.size(), QSize(50, 50));
        QCOMPARE(image.pixelColor(0, 0).red(), 255);
        QCOMPARE(image.pixelColor(25, 25).alpha(), 0);
        // A frame that covers its canvas is decoded as it is.
        QCOMPARE(PictureDecoder::decode(HostilePictures::gif(QSize(1, 1), 1), {}).pixelColor(0, 0),
                 QColor(Qt::red));
    }

    // Parts that carry no pixels are left out of what the decoder reads; the pixels stay.
    void partsWithoutPixelsAreLeftOut() {
        const QByteArray png = HostilePictures::textChunksPng();
        const PictureHeader header = PictureHeader::read(png, "png");
        QVERIFY(header.isValid());
        QVERIFY2(header.bytes().size() < 4096, qPrintable(QString::number(header.bytes().size())));
        QCOMPARE(QImage::fromData(header.bytes(), "PNG").pixelColor(3, 3), QColor(20, 160, 60));

        // A JPEG with a large comment and an unknown application segment before its frame.
        const QByteArray jpeg = HostilePictures::plainJpeg();
        const QByteArray comment = QByteArray::fromHex("fffefff0") + QByteArray(0xffee, 'c');
        const QByteArray app = QByteArray::fromHex("ffe9fff0") + QByteArray(0xffee, 'x');
        const QByteArray padded = jpeg.left(2) + comment + app + jpeg.mid(2);
        const PictureHeader jpegHeader = PictureHeader::read(padded, "jpeg");
        QVERIFY(jpegHeader.isValid());
        QCOMPARE(jpegHeader.bytes(), jpeg);
        QCOMPARE(PictureDecoder::decode(padded, {}).size(), QSize(560, 400));
    }
};

QTEST_MAIN(TestPictureDecoder)
#include "tst_picture_decoder.moc"
