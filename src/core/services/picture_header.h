#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

// What a picture's own header says about the work of decoding it, read before any pixel is decoded:
// the stored size, what the format's decoder keeps while it works, and the bytes the decoder is given.
//
// Read format by format: a JPEG's frame header (size, components and their sampling, progressive or
// several scans) and its scans, a PNG's IHDR and chunk list, a GIF's logical screen and frames, a
// WebP's canvas (VP8, VP8L or VP8X) and a BMP's header. The walk is linear in the bytes and never
// decompresses anything.
//
// `bytes` is what the decoder reads: the picture without the parts that carry no pixels but cost
// decoding time (a PNG's text chunks, large colour profiles and unknown ancillary chunks; a JPEG's
// comments, its application segments but the JFIF, Exif, Adobe and small colour-profile ones, and
// anything after its end), or the bytes as given when nothing was left out.
class PictureHeader {
public:
    enum class Format { none, png, jpeg, gif, webp, bmp };

    // The header of `bytes` read as `format` ("png", "jpeg", "gif", "webp", "bmp"); an invalid header
    // when the bytes do not hold one this console decodes.
    static PictureHeader read(const QByteArray &bytes, const QByteArray &format);

    bool isValid() const { return m_format != Format::none && m_size.isValid() && !m_size.isEmpty(); }
    Format format() const { return m_format; }
    // The stored size: a GIF's and a WebP's whole canvas, whatever their frames.
    QSize size() const { return m_size; }
    const QByteArray &bytes() const { return m_bytes; }
    // The frames a GIF has, counted up to kFramesCounted (1 for the other formats).
    int frames() const { return m_frames; }
    // A GIF's first frame on its canvas (parts of it may lie outside).
    QRect firstFrame() const { return m_firstFrame; }
    // A GIF of the first frame alone, on a canvas of its own size at its corner: what the frame shows
    // without its decoder allocating the whole canvas. Empty for the other formats.
    QByteArray firstFrameAlone() const;
    // A JPEG whose decoder keeps the coefficients of the whole stored picture (progressive, or its
    // components in scans of their own).
    bool keepsAllCoefficients() const { return m_allCoefficients; }
    // A JPEG's blocks of 8 x 8 coefficients visited over all its scans: its decoding time.
    qint64 blocksDecoded() const { return m_blocksDecoded; }

    // The bytes of working memory decoding takes when `clip` of the stored picture (in its stored
    // orientation; an invalid one: the whole) is decoded at `decoded` pixels (invalid: the clip's own
    // size) and the result is `result` pixels (invalid: `decoded`). A JPEG decodes the clip at a power
    // of two of its size (its decoder's DCT scaling) and then scales it; the other formats decode the
    // whole stored picture first.
    qint64 work(QRect clip, QSize decoded, QSize result) const;
    // The power of two a JPEG's decoder divides `clip` by when it is asked for `decoded` pixels.
    static int jpegDivisor(QSize clip, QSize decoded);

    static constexpr int kFramesCounted = 1024;

private:
    struct Component {
        int id = 0;
        int horizontal = 1;
        int vertical = 1;
        qint64 blocks = 0;
    };
    bool readJpeg(const QByteArray &bytes);
    bool readPng(const QByteArray &bytes);
    bool readGif(const QByteArray &bytes);
    bool readWebp(const QByteArray &bytes);
    bool readBmp(const QByteArray &bytes);

    Format m_format = Format::none;
    QSize m_size;
    QByteArray m_bytes;
    int m_bytesPerPixel = 4; // of the picture the decoder builds
    int m_frames = 1;
    QRect m_firstFrame;
    qsizetype m_firstFrameAt = 0;  // a GIF's image descriptor of its first frame
    qsizetype m_firstFrameEnd = 0; // and the end of that frame's data
    bool m_allCoefficients = false;
    bool m_animated = false;
    int m_components = 3;
    int m_largestVertical = 1;
    qint64 m_coefficientBlocks = 0;
    qint64 m_blocksDecoded = 0;
};
