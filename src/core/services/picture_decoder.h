#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The box a picture is shown in, in device pixels: it is decoded at the smallest size that still covers
// the box (a picture that fills the box, cut to it) or that reaches the box's edges with the whole
// picture inside (a picture shown whole), never larger than it is stored. An invalid size: no box, the
// whole picture.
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
// can make the console open a file of this machine. The picture's size is read first: a picture larger
// than the rule's largest size is refused, the others are decoded at the size their box needs (turned
// as the camera noted), and never above the decoder's allocation limit.
class PictureDecoder {
public:
    enum class Formats { pictures, tiles };
    struct Rule {
        PictureBox box;
        Formats formats = Formats::pictures;
        QSize largest; // a picture with a longer side is refused (invalid: any size)
    };

    // The format the bytes begin with ("png", "jpeg", "webp", "gif", "bmp") when the rule takes it, or
    // the empty text.
    static QByteArray formatOf(const QByteArray &bytes, Formats formats);
    // The picture, or a null image when the bytes are not a picture the rule takes.
    static QImage decode(const QByteArray &bytes, const Rule &rule);
    // The size to decode a picture of `stored` pixels at for `box` (the sides swapped when the camera
    // turned it); an invalid size: the stored size as it is.
    static QSize decodedSize(QSize stored, bool turned, const PictureBox &box);
};
