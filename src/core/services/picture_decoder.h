#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

// The box a picture is shown in, in device pixels: a picture that fills the box (cover) comes out at
// most the box's size in both directions, scaled to cover it and cut to it, centred; a picture shown
// whole (inside) comes out inside the box, reaching its edges. Never larger than the picture is stored.
// An invalid size: no box, the whole picture.
struct PictureBox {
    enum class Fit { cover, inside };
    QSize size;
    Fit fit = Fit::cover;

    bool operator==(const PictureBox &other) const = default;
};

// The one way a picture from outside (downloaded, read from the disk cache, picked by the user, a map
// tile) becomes pixels. Run it on a worker, never on the interface thread.
//
// Only the raster formats the console uses are read (PNG, JPEG, WebP, GIF and BMP; tiles PNG and JPEG),
// told by the bytes' own signature and read by that format's decoder alone, whatever the picture's name
// or declared type; anything else, SVG among them, is refused before any of it is read, so no picture
// can make the console open a file of this machine.
//
// The work is known before it is done. The picture's own header (PictureHeader) is read first, format by
// format, and gives the working memory of the decode: the pixels the format's decoder stores times the
// bytes each takes there, the coefficients of the whole stored picture for a progressive JPEG or one whose
// components come in scans of their own, a GIF's whole canvas (its decoder allocates it whatever the
// frame), a baseline JPEG's picture at its decoder's scaled size and a strip of rows. A picture whose work
// passes kWorkBudget is refused, whatever its box, as is one larger than the rule's largest size; no
// single picture buffer passes Qt's allocation limit either. A refused picture is a null image: the
// broken-picture look.
//
// The result never passes its box: for a cover fit at most the box's size in both directions (a JPEG is
// decoded from a clip of the stored picture, at the power of two of its size nearest above the box; the
// other formats are cut, centred, and scaled after decoding), inside the box for an inside fit, a GIF's
// canvas bounded the same way. So every picture for a box fits the image loader's memory cache.
//
// Time is bounded too: parts that carry no pixels (a PNG's text chunks and large colour profiles, a JPEG's
// comments and application segments but the few the picture needs) are left out of the copy the decoder
// reads; a JPEG whose scans would visit more than kMostJpegBlocks blocks is refused; the other formats
// decode every stored pixel, and the allocation limit bounds those (about 33 M at Qt's 128 MiB); a GIF's
// frames are counted up to a bound and only its first frame is decoded. So a decode ends within about a
// second.
class PictureDecoder {
public:
    enum class Formats { pictures, tiles };
    struct Rule {
        PictureBox box;
        Formats formats = Formats::pictures;
        QSize largest; // a picture with a longer side is refused (invalid: any size)
    };

    // The working memory a picture's decode may take, in bytes.
    static constexpr qint64 kWorkBudget = 256LL * 1024 * 1024;
    // The blocks of 8 x 8 pixels a JPEG's scans may visit in all (about 1 s of decoding).
    static constexpr qint64 kMostJpegBlocks = 24LL * 1000 * 1000;

    // The format the bytes begin with ("png", "jpeg", "webp", "gif", "bmp") when the rule takes it, or
    // the empty text.
    static QByteArray formatOf(const QByteArray &bytes, Formats formats);
    // The picture, or a null image when the bytes are not a picture the rule takes.
    static QImage decode(const QByteArray &bytes, const Rule &rule);
    // The working memory decoding the bytes for `rule` takes, in bytes, as read from the picture's
    // header before any pixel is decoded; -1 when the bytes are not a picture the rule takes.
    static qint64 workOf(const QByteArray &bytes, const Rule &rule);
    // The size to decode a picture of `stored` pixels at for `box` (the sides swapped when the camera
    // turned it); an invalid size: the stored size as it is.
    static QSize decodedSize(QSize stored, bool turned, const PictureBox &box);
};
