/*
 * Reads a picture's own header, format by format and before any pixel is decoded, to learn its
 * stored size, the bytes each decoded pixel takes and, for a JPEG, its components and coefficient
 * blocks; work() turns these into the bytes of working memory a decode for a given clip, decoded
 * size and result size takes. For JPEG and PNG the reader also builds m_bytes, the input with
 * segments and chunks that carry no pixels left out, joined from the ranges it kept; GIF, WebP and
 * BMP keep their bytes whole. read() picks the reader by format name and returns a default header
 * when that reader refuses, so fields a refusing reader had already set are dropped.
 * firstFrameAlone() rewrites a GIF into a file of its first frame, from the offsets readGif noted.
 */
#include "core/services/picture_header.h"

#include <QList>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {
namespace header_walk {

using Range = std::pair<qsizetype, qsizetype>; // begin, end

// Big-endian reads, as JPEG and PNG store their numbers; the little-endian ones below serve GIF,
// WebP and BMP. Each reads bytes past p unchecked, so callers test the length first.
quint32 be16(const uchar *p) {
    return quint32(p[0]) << 8 | p[1];
}
quint32 be32(const uchar *p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}
quint32 le16(const uchar *p) {
    return quint32(p[1]) << 8 | p[0];
}
quint32 le24(const uchar *p) {
    return quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}
quint32 le32(const uchar *p) {
    return quint32(p[3]) << 24 | le24(p);
}

// Rounds up for positive a and b: ceilDiv(100, 8) is 13, the 8 x 8 blocks a side of 100 pixels
// needs.
qint64 ceilDiv(qint64 a, qint64 b) {
    return (a + b - 1) / b;
}

// The bytes of `kept`, or `bytes` itself (no copy) when the ranges are the whole of it.
QByteArray joined(const QByteArray &bytes, const QList<Range> &kept) {
    // The total is summed first so the output is reserved once, however many ranges there are.
    qsizetype total = 0;
    for (const Range &range : kept)
        total += range.second - range.first;
    if (kept.size() == 1 && kept.first() == Range(0, bytes.size()))
        return bytes;
    QByteArray out;
    out.reserve(total);
    for (const Range &range : kept)
        out.append(bytes.constData() + range.first, range.second - range.first);
    return out;
}

// Ranges come in rising order; one that starts where the last ends extends it, so keeping (0, 2)
// then (2, 20) leaves the single range (0, 20). This merging is why readJpeg must cut profiles out
// of the middle of ranges.
void keep(QList<Range> &kept, qsizetype begin, qsizetype end) {
    if (!kept.isEmpty() && kept.last().second == begin)
        kept.last().second = end;
    else
        kept.append({begin, end});
}

// Colour profiles are kept up to this size in all: one of a camera or a screen is a few kilobytes.
constexpr qsizetype kLargestProfile = 64 * 1024;

} // namespace header_walk
} // namespace
using namespace header_walk;

// An unknown format name leaves read false and gives the default header, as a refusal does.
PictureHeader PictureHeader::read(const QByteArray &bytes, const QByteArray &format) {
    PictureHeader header;
    bool read = false;
    if (format == "jpeg")
        read = header.readJpeg(bytes);
    else if (format == "png")
        read = header.readPng(bytes);
    else if (format == "gif")
        read = header.readGif(bytes);
    else if (format == "webp")
        read = header.readWebp(bytes);
    else if (format == "bmp")
        read = header.readBmp(bytes);
    if (!read)
        return PictureHeader();
    return header;
}

int PictureHeader::jpegDivisor(QSize clip, QSize decoded) {
    // As Qt's JPEG reader picks it for a clipped read: the whole factor, down to a power of two of at
    // most 8.
    if (!decoded.isValid() || decoded.isEmpty() || clip.isEmpty())
        return 1;
    // Example: a clip of 4000 x 3000 for a decoded size of 600 x 400 gives min(6, 7) = 6, so the
    // divisor is 4 and the reader makes 1000 x 750.
    const int factor = std::min(clip.width() / decoded.width(), clip.height() / decoded.height());
    if (factor < 2)
        return 1;
    if (factor < 4)
        return 2;
    if (factor < 8)
        return 4;
    return 8;
}

// Bytes for decoding `clip` (invalid: the whole picture) at `decoded` and then making `result`; an
// invalid decoded size is the clip's, an invalid result the decoded size. Zero for an invalid
// header.
qint64 PictureHeader::work(QRect clip, QSize decoded, QSize result) const {
    if (!isValid())
        return 0;
    const QRect whole(QPoint(0, 0), m_size);
    // The clip is bounded to the picture, so a clip reaching past it counts only stored pixels.
    clip = clip.isValid() ? clip.intersected(whole) : whole;
    if (!decoded.isValid())
        decoded = clip.size();
    if (!result.isValid())
        result = decoded;
    const qint64 resultBytes = qint64(result.width()) * result.height() * 4;
    if (m_format == Format::jpeg) {
        const int divisor = jpegDivisor(clip.size(), decoded);
        const qint64 across = ceilDiv(m_size.width(), divisor);
        // Example: a 4000 x 3000 baseline picture of three components, largest vertical sampling
        // 2, decoded whole at 1000 x 750: divisor 4, out 3,000,000, strip 1000*3*2*8*3 + 4000 =
        // 148,000, no coefficients, no scaled or result buffer: 3,148,000 bytes.
        const qint64 out = ceilDiv(clip.width(), divisor) * ceilDiv(clip.height(), divisor) * m_bytesPerPixel;
        // A strip of rows of every component (with the rows above and below that smoothing needs),
        // and the reader's own row.
        const qint64 strip = across * m_components * m_largestVertical * 8 * 3 + across * 4;
        // The coefficients are held for the whole stored picture, not the clip: 64 per block at
        // two bytes each.
        const qint64 coefficients = m_allCoefficients ? m_coefficientBlocks * 64 * 2 : 0;
        // A second buffer counts only when the reader's power-of-two output is not the size asked
        // for.
        const qint64 scaled =
            decoded == QSize(int(ceilDiv(clip.width(), divisor)), int(ceilDiv(clip.height(), divisor)))
                ? 0
                : qint64(decoded.width()) * decoded.height() * 4;
        return coefficients + out + strip + scaled + (decoded == result ? 0 : resultBytes);
    }
    // The other formats decode every stored pixel, whatever the clip.
    qint64 stored = qint64(m_size.width()) * m_size.height() * m_bytesPerPixel;
    if (m_format == Format::gif) { // the frame's own copy, kept for the next frame's disposal
        const QRect frame = m_firstFrame.intersected(whole);
        stored += qint64(frame.width()) * frame.height() * 4;
    }
    if (m_format == Format::webp && m_animated) // the frames are composed on a canvas of their own
        stored += qint64(m_size.width()) * m_size.height() * 4;
    // A whole picture at its own size is the decoded image itself, with no second buffer.
    if (clip == whole && result == m_size)
        return stored;
    // Cut and scaled from a view of the decoded pixels; a picture of one byte a pixel is copied first.
    const qint64 copied = m_bytesPerPixel < 4 ? qint64(clip.width()) * clip.height() * m_bytesPerPixel : 0;
    // Example: a 1000 x 1000 BMP of 8 bits cut to 500 x 500 for a 250 x 250 result: 1,000,000
    // stored + 250,000 copied + 250,000 result bytes.
    return stored + copied + resultBytes;
}

bool PictureHeader::readJpeg(const QByteArray &bytes) {
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return false;
    QList<Range> kept{{0, 2}};
    QList<Component> components;
    // frame: a frame header was read, and a second refuses the picture; scanned: a scan was seen;
    // ended: the end marker was reached.
    bool frame = false;
    bool scanned = false;
    bool ended = false;
    // The payload of every colour-profile segment, and their ranges, so all of them can be dropped
    // when together they pass kLargestProfile.
    qsizetype profileBytes = 0;
    QList<Range> profiles;
    qsizetype pos = 2;
    while (pos + 1 < size) {
        // Stray bytes between segments are passed over, as the JPEG decoder does, and left out.
        while (pos < size && data[pos] != 0xff)
            ++pos;
        if (pos + 1 >= size)
            break;
        // `at` walks over fill bytes so the marker is the byte after the last 0xff, while begin
        // stays at the first, so a kept range holds the fill too.
        qsizetype at = pos;
        while (at + 1 < size && data[at + 1] == 0xff) // fill bytes
            ++at;
        if (at + 1 >= size)
            break;
        const uchar marker = data[at + 1];
        const qsizetype begin = pos;
        pos = at + 2;
        // The end marker stops the walk; bytes after it are not kept.
        if (marker == 0xd9) {
            keep(kept, begin, pos);
            ended = true;
            break;
        }
        // These markers carry no length and no segment, so only their two bytes are kept.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            keep(kept, begin, pos);
            continue;
        }
        if (pos + 2 > size)
            return false;
        // The length counts its own two bytes, so a length under 2, or a segment running past the
        // bytes, refuses the picture.
        const qsizetype length = be16(data + pos);
        if (length < 2 || pos + length > size)
            return false;
        const uchar *segment = data + pos + 2;
        const qsizetype payload = length - 2;
        qsizetype end = pos + length;
        bool keepIt = true;
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            // Sequential and progressive frames, Huffman or arithmetic coded: what the decoder reads.
            // Lossless and hierarchical ones it does not.
            const bool readable =
                marker == 0xc0 || marker == 0xc1 || marker == 0xc2 || marker == 0xc9 || marker == 0xca;
            if (frame || !readable || payload < 6)
                return false;
            const int precision = segment[0];
            const int height = int(be16(segment + 1));
            const int width = int(be16(segment + 3));
            const int count = segment[5];
            // Only 8-bit samples with one, three or four components are taken, and the header must
            // hold three bytes for each component.
            if (precision != 8 || width == 0 || height == 0 || (count != 1 && count != 3 && count != 4) ||
                payload < 6 + 3 * count)
                return false;
            int largestH = 1;
            int largestV = 1;
            for (int i = 0; i < count; ++i) {
                Component component;
                component.id = segment[6 + 3 * i];
                component.horizontal = segment[6 + 3 * i + 1] >> 4;
                component.vertical = segment[6 + 3 * i + 1] & 0x0f;
                if (component.horizontal < 1 || component.horizontal > 4 || component.vertical < 1 ||
                    component.vertical > 4)
                    return false;
                largestH = std::max(largestH, component.horizontal);
                largestV = std::max(largestV, component.vertical);
                components.append(component);
            }
            // Example: 1000 x 750 with the first component sampled 2 x 2 and the others 1 x 1:
            // MCUs of 16 x 16, 63 across and 47 down; the first component has 63*2*47*2 = 11,844
            // blocks, each other 2,961.
            const qint64 mcuAcross = ceilDiv(width, 8 * largestH);
            const qint64 mcuDown = ceilDiv(height, 8 * largestV);
            m_coefficientBlocks = 0;
            for (Component &component : components) {
                // A lone component is not interleaved, so its blocks follow its own size rather
                // than whole MCUs.
                component.blocks = count == 1
                                       ? ceilDiv(width, 8) * ceilDiv(height, 8)
                                       : mcuAcross * component.horizontal * mcuDown * component.vertical;
                m_coefficientBlocks += component.blocks;
            }
            m_size = QSize(width, height);
            m_components = count;
            // Grey pictures decode at one byte a pixel, colour ones at four.
            m_bytesPerPixel = count == 1 ? 1 : 4;
            m_largestVertical = largestV;
            m_allCoefficients = marker == 0xc2 || marker == 0xca;
            frame = true;
        } else if (marker == 0xda) {
            if (!frame || payload < 1)
                return false;
            const int count = segment[0];
            if (count < 1 || count > components.size())
                return false;
            // Only the first scan decides this: one naming fewer than all components means the
            // coefficients must all be held.
            if (!scanned && count < components.size())
                m_allCoefficients = true; // the components come in scans of their own
            // Each scan visits the blocks of its components.
            if (payload < 1 + 2 * count)
                return false;
            // Blocks are added again for every scan that names a component, so a progressive
            // picture of ten scans counts its blocks about ten times over.
            for (int i = 0; i < count; ++i) {
                for (const Component &component : std::as_const(components)) {
                    if (component.id == segment[1 + 2 * i])
                        m_blocksDecoded += component.blocks;
                }
            }
            scanned = true;
            // The entropy-coded data runs to the next marker that is neither a stuffed byte nor a
            // restart.
            qsizetype next = end;
            // Each 0xff is looked at: 0xff 0x00 is a stuffed byte and a restart sits inside the
            // data, both passed; 0xff 0xff steps one byte so the later 0xff is looked at again.
            // With no marker after the data it runs to the end of the bytes.
            while (true) {
                const void *found = std::memchr(data + next, 0xff, size_t(size - next));
                if (!found) {
                    next = size;
                    break;
                }
                next = static_cast<const uchar *>(found) - data;
                if (next + 1 >= size) {
                    next = size;
                    break;
                }
                const uchar after = data[next + 1];
                if (after == 0x00 || (after >= 0xd0 && after <= 0xd7) || after == 0xff) {
                    next += after == 0xff ? 1 : 2;
                    continue;
                }
                break;
            }
            // The scan's range then holds its header and its coded data together.
            end = next;
        } else if ((marker >= 0xe0 && marker <= 0xef) || marker == 0xfe) {
            // A comment segment never matches, so every comment is left out.
            const auto is = [&](const char *name, qsizetype length) {
                return marker != 0xfe && payload >= length && std::memcmp(segment, name, size_t(length)) == 0;
            };
            // JFIF, Exif, Adobe and colour-profile segments are kept; every other application
            // segment is dropped.
            if (marker == 0xe0 && is("JFIF", 5)) {
            } else if (marker == 0xe1 && is("Exif\0", 6)) { // the orientation the camera noted
            } else if (marker == 0xee && is("Adobe", 5)) {  // how the colours are coded
            } else if (marker == 0xe2 && is("ICC_PROFILE\0", 12)) {
                profileBytes += payload;
                profiles.append({begin, end});
            } else {
                keepIt = false;
            }
        }
        if (keepIt)
            keep(kept, begin, end);
        pos = end;
    }
    if (!frame || !scanned)
        return false;
    if (!ended)
        keep(kept, pos, size); // a picture cut short keeps what it has
    if (profileBytes > kLargestProfile) {
        QList<Range> withoutProfiles;
        for (const Range &range : kept) {
            // Profiles are whole ranges of their own or the start of a merged one: leave them out by
            // cutting the merged ranges around each.
            QList<Range> pieces{range};
            // Example: a kept range (0, 5000) with a profile at (20, 1020) becomes (0, 20) and
            // (1020, 5000).
            for (const Range &profile : profiles) {
                QList<Range> next;
                for (const Range &piece : pieces) {
                    if (profile.second <= piece.first || profile.first >= piece.second) {
                        next.append(piece);
                        continue;
                    }
                    if (piece.first < profile.first)
                        next.append({piece.first, profile.first});
                    if (profile.second < piece.second)
                        next.append({profile.second, piece.second});
                }
                pieces = next;
            }
            withoutProfiles.append(pieces);
        }
        kept = withoutProfiles;
    }
    m_bytes = joined(bytes, kept);
    m_format = Format::jpeg;
    return true;
}

bool PictureHeader::readPng(const QByteArray &bytes) {
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    // The IHDR chunk must come first at byte 8, with its length of 13.
    if (size < 8 + 25 || std::memcmp(data + 12, "IHDR", 4) != 0 || be32(data + 8) != 13)
        return false;
    const quint32 width = be32(data + 16);
    const quint32 height = be32(data + 20);
    const int depth = data[24];
    // Sizes above 0x7fffffff would not fit QSize's int.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return false;
    // Qt keeps 16-bit pictures at 16 bits a channel.
    m_bytesPerPixel = depth == 16 ? 8 : 4;
    m_size = QSize(int(width), int(height));
    QList<Range> kept{{0, 8}};
    qsizetype pos = 8;
    // A chunk is its 4-byte length, 4-byte type, data and 4-byte check, so 12 bytes beyond its
    // data.
    while (pos + 12 <= size) {
        const quint32 length = be32(data + pos);
        if (length > 0x7fffffff || qsizetype(length) > size - pos - 12) {
            keep(kept, pos, size); // cut short: the decoder says what it makes of it
            break;
        }
        const QByteArray type(reinterpret_cast<const char *>(data + pos + 4), 4);
        const qsizetype end = pos + 12 + qsizetype(length);
        // Bit 5 of the first type letter clear (upper case) marks a critical chunk, which every
        // decoder needs; an ancillary one is kept only when it changes the pixels or is a profile
        // of at most kLargestProfile.
        const bool critical = (type.at(0) & 0x20) == 0;
        static const QByteArrayList pixelChunks{"tRNS", "gAMA", "cHRM", "sRGB", "sBIT", "bKGD", "pHYs"};
        const bool keepChunk =
            critical || pixelChunks.contains(type) || (type == "iCCP" && length <= quint32(kLargestProfile));
        if (keepChunk)
            keep(kept, pos, end);
        pos = end;
        // IEND ends the walk, so bytes after it are left out.
        if (type == "IEND")
            break;
    }
    m_bytes = joined(bytes, kept);
    m_format = Format::png;
    return true;
}

bool PictureHeader::readGif(const QByteArray &bytes) {
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 13)
        return false;
    int width = int(le16(data + 6));
    int height = int(le16(data + 8));
    qsizetype pos = 13;
    // A global colour table of 2^(n+1) three-byte entries follows the screen descriptor: low bits
    // 7 give 3 * 256 = 768 bytes.
    if (data[10] & 0x80)
        pos += 3 * (qsizetype(2) << (data[10] & 0x07));
    // Skips sub-blocks up to their terminator; false when the bytes end first.
    const auto skipBlocks = [&](qsizetype &at) {
        // Each sub-block is a length byte and that many bytes, ended by a zero length: 03 a b c 00
        // moves `at` by 5.
        while (at < size) {
            const int length = data[at];
            at += 1 + length;
            if (length == 0)
                return at <= size;
        }
        return false;
    };
    m_frames = 0;
    // Frames are counted only up to kFramesCounted, so a GIF of many frames is not walked to its
    // end.
    while (pos < size && m_frames < kFramesCounted) {
        const uchar introducer = data[pos];
        if (introducer == 0x3b)
            break;
        if (introducer == 0x21) {
            // The extension's introducer and label are passed, then its sub-blocks.
            pos += 2;
            if (!skipBlocks(pos))
                break;
        } else if (introducer == 0x2c) {
            if (pos + 10 > size)
                break;
            // The descriptor holds the frame's left, top, width and height, then a flags byte.
            const QRect frame(int(le16(data + pos + 1)), int(le16(data + pos + 3)), int(le16(data + pos + 5)),
                              int(le16(data + pos + 7)));
            const uchar packed = data[pos + 9];
            // The descriptor's offset is noted so firstFrameAlone can move the frame to the
            // corner.
            const qsizetype at = pos;
            pos += 10;
            if (packed & 0x80)
                pos += 3 * (qsizetype(2) << (packed & 0x07));
            pos += 1; // the code size
            ++m_frames;
            // A frame whose data runs past the bytes stops the walk before it is noted as the
            // first.
            if (pos > size || !skipBlocks(pos))
                break;
            if (m_frames == 1) {
                m_firstFrame = frame;
                m_firstFrameAt = at;
                m_firstFrameEnd = pos;
            }
        } else {
            break;
        }
    }
    // A picture with no complete first frame, or an empty one, is refused.
    if (m_firstFrameEnd == 0 || m_firstFrame.isEmpty())
        return false;
    // A logical screen of no size takes the first frame's, as the decoder does.
    if (width == 0 || height == 0) {
        width = m_firstFrame.width();
        height = m_firstFrame.height();
    }
    m_size = QSize(width, height);
    m_bytes = bytes;
    m_format = Format::gif;
    return true;
}

// Builds a GIF of the first frame alone: bytes up to the end of its data, the screen set to the
// frame's size, the frame at 0, 0, and the trailer 0x3b added. Empty for other formats.
QByteArray PictureHeader::firstFrameAlone() const {
    if (m_format != Format::gif)
        return QByteArray();
    QByteArray alone = m_bytes.left(m_firstFrameEnd);
    // Writes a little-endian 16-bit value in place, as the GIF fields are stored.
    const auto put16 = [&alone](qsizetype at, int value) {
        alone[at] = char(value & 0xff);
        alone[at + 1] = char((value >> 8) & 0xff);
    };
    put16(6, m_firstFrame.width()); // the logical screen: the frame's own size
    put16(8, m_firstFrame.height());
    put16(m_firstFrameAt + 1, 0); // the frame at its corner
    put16(m_firstFrameAt + 3, 0);
    alone.append(char(0x3b));
    return alone;
}

bool PictureHeader::readWebp(const QByteArray &bytes) {
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    // Thirty bytes cover the RIFF header, the first chunk's header and the widest field read
    // below.
    if (size < 30)
        return false;
    const uchar *chunk = data + 12;
    const uchar *payload = chunk + 8;
    const qsizetype room = size - 20;
    quint32 width = 0;
    quint32 height = 0;
    if (std::memcmp(chunk, "VP8X", 4) == 0 && room >= 10) {
        // Bit 1 of the flags marks an animation, for which work() adds a canvas.
        m_animated = payload[0] & 0x02;
        // The canvas sides are stored less one in 24 bits: a stored 1023 gives 1024.
        width = le24(payload + 4) + 1;
        height = le24(payload + 7) + 1;
    } else if (std::memcmp(chunk, "VP8 ", 4) == 0 && room >= 10) {
        if (payload[3] != 0x9d || payload[4] != 0x01 || payload[5] != 0x2a)
            return false;
        // The top two bits of each 16-bit field are a scale, so only 14 bits are the size, and a
        // zero stays possible.
        width = le16(payload + 6) & 0x3fff;
        height = le16(payload + 8) & 0x3fff;
    } else if (std::memcmp(chunk, "VP8L", 4) == 0 && room >= 5) {
        if (payload[0] != 0x2f)
            return false;
        const quint32 bits = le32(payload + 1);
        // Width and height less one, 14 bits each: low bits of 639 give a width of 640.
        width = (bits & 0x3fff) + 1;
        height = ((bits >> 14) & 0x3fff) + 1;
    } else {
        return false;
    }
    if (width == 0 || height == 0)
        return false;
    // The decoder's own buffer beside the picture Qt builds from it.
    m_bytesPerPixel = 8;
    m_size = QSize(int(width), int(height));
    m_bytes = bytes;
    m_format = Format::webp;
    return true;
}

bool PictureHeader::readBmp(const QByteArray &bytes) {
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 26)
        return false;
    const quint32 infoSize = le32(data + 14);
    qint64 width = 0;
    qint64 height = 0;
    int depth = 0;
    // A 12-byte info header has 16-bit sizes; one of 40 or more has signed 32-bit ones.
    if (infoSize == 12) {
        width = le16(data + 18);
        height = le16(data + 20);
        depth = int(le16(data + 24));
    } else if (infoSize >= 40 && size >= 30) {
        width = qint32(le32(data + 18));
        height = qint32(le32(data + 22));
        depth = int(le16(data + 28));
    } else {
        return false;
    }
    height = height < 0 ? -height : height; // stored top-down
    // A height of -2^31 negates to 2^31 and is refused, as is any size of zero.
    if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff)
        return false;
    // Pictures of at most 8 bits count one byte a pixel, deeper ones four.
    m_bytesPerPixel = depth <= 8 ? 1 : 4;
    m_size = QSize(int(width), int(height));
    m_bytes = bytes;
    m_format = Format::bmp;
    return true;
}
