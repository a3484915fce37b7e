#pragma once

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QTextLayout;

// The pieces TextLayout holds a text in, one after the other, each starting a line of its own: where
// each is cut (found as it is first needed, TextCuts), its glyphs while it keeps them, its lines at the
// last width it was laid out in, and what a piece not yet shaped is estimated to measure. Pieces are
// shaped only when asked for (lay, shapeRange); a piece is shaped once, and when only the width changes
// its lines are broken again from the glyphs it keeps. At most kKeptShapedPieces pieces keep their
// glyphs, the least recently used letting theirs go first; the others keep their measures. The heights
// of the pieces not laid out at a width are estimated from their characters and the font, and from what
// the first pieces shaped measured.
class TextPieces {
public:
    // The length a piece is cut near, and how far a cut may move back to a boundary.
    static constexpr int kPieceChars = 1024;
    static constexpr int kCutWindow = 256;
    // How many pieces keep their glyphs at most.
    static constexpr int kKeptShapedPieces = 96;

    // How the pieces are laid out.
    struct Format {
        QFont font;
        qreal lineHeight = 0; // every line this high, its text centred in it; 0: the font's own
        Qt::Alignment alignment = Qt::AlignLeft;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int maxLines = 0; // lines past this many are left out (0: no limit)
    };

    // The pieces laid out whole in one width (layWhole).
    struct Whole {
        qreal widest = 0;
        int lines = 0;
        int shown = 0;    // how many pieces show: the others are past the limit of lines
        bool cut = false; // the limit left lines out
    };

    TextPieces();
    ~TextPieces();
    TextPieces(TextPieces &&other) noexcept;
    TextPieces &operator=(TextPieces &&other) noexcept;

    // Holds `text` in pieces of about kPieceChars characters (the last takes the rest, so none is left
    // short); nothing is cut or shaped yet.
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // A new format: the pieces' glyphs, lines and measures go, where they are cut stays.
    void setFormat(const Format &format);
    const Format &format() const { return m_format; }

    int count() const { return int(m_pieces.size()); }
    // Where piece `index` starts in the text (count(): the text's end).
    int start(int index) const;

    // Lays piece `index` out in `width`, shaping it when it keeps no glyphs; the lines shown by the
    // pieces before it count against the limit of lines.
    const QTextLayout &lay(int index, qreal width) const;
    // Lays every piece out in `width`; those past the limit of lines take no room.
    Whole layWhole(qreal width) const;
    // Lays out in `width` the pieces that show between `top` and `bottom`, `budget` at most (0: as many as
    // it takes); gives whether all of them are, and adds how many it laid out to `laid`.
    bool shapeRange(qreal width, qreal top, qreal bottom, int budget, int *laid = nullptr) const;

    // The layout of piece `index` when it keeps its glyphs and is laid out in `width`, else null.
    const QTextLayout *laidOut(int index, qreal width) const;
    // The height and lines of piece `index` in `width`: as laid out, else estimated.
    qreal height(int index, qreal width) const;
    int lines(int index, qreal width) const;
    // Each piece's top in lines of `width`, and the text's foot last.
    const QList<qreal> &tops(qreal width) const;
    // The piece that shows at `y` in lines of `width`.
    int pieceAt(qreal y, qreal width) const;
    // The size of the pieces in `width`: the widest line of those laid out, at least as wide as the text
    // would fill, and the height with the estimated heights of the others.
    QSizeF size(qreal width) const;
    // Whether a piece is not laid out in `width`.
    bool isEstimated(qreal width) const;
    int lineCount(qreal width) const;

    // How many times a piece was shaped so far.
    int shapeCount() const { return m_shapeCount; }

private:
    struct Piece;
    Piece &piece(int index) const;
    void shape(int index) const;
    void estimateUnits() const;
    void calibrate() const;
    void forget();

    QString m_text;
    Format m_format;
    mutable QList<int> m_cuts; // where each piece starts (-1: not yet found), and the end
    mutable std::vector<std::unique_ptr<Piece>> m_pieces;
    mutable QList<int> m_shaped; // the pieces that keep their glyphs, the least recently used first
    mutable quint64 m_use = 0;
    // The estimate of a piece not yet shaped: pixels per character on one line, line height.
    mutable qreal m_unitAdvance = -1;
    mutable qreal m_estimatedLine = 0;
    mutable bool m_calibrated = false;
    // Each piece's top at one width.
    mutable qreal m_topsWidth = -1;
    mutable bool m_topsDirty = true;
    mutable QList<qreal> m_tops;
    mutable int m_shapeCount = 0;
};
