#pragma once

#include "core/widgets/text/text_pieces.h"

#include <QBrush>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// A stretch of a text to paint as selected: positions in the whole text, in either order.
struct TextSelection {
    int anchor = 0;
    int cursor = 0;
    QBrush background;
    QBrush foreground;
};

// Lays out text that comes from outside (the service, the socket, other users) for every widget that
// shows it: the value labels, the chat's bubbles, the notices, the text dialog. Such a text may be tens of
// megabytes long, in any script, and may hold a word with no place to break (a pasted link, a blob); its
// cost follows what is on screen, not its length:
// - the text is held in pieces of about kPieceChars characters (TextPieces), cut between words where it
//   can and never inside a character as the user sees it (a letter and its marks, a pair of surrogates,
//   an emoji sequence); a piece is far shorter than the runs the toolkit's own shaper cuts up, so no cut of
//   the toolkit falls inside a character either. Each piece starts a line of its own;
// - a short text (a name, a bubble, a notice: up to kExactChars characters) is shaped whole and its size
//   is exact. In a longer one only the pieces near what is shown are shaped (prepareView, draw): the
//   others' heights are estimated from their characters and the font, and corrected as they are shaped,
//   with the shift reported so that a view keeps what the user reads in its place;
// - a piece is shaped once: when only the width changes, its lines are broken again from the glyphs it
//   keeps. At most kKeptShapedPieces pieces keep their glyphs; the others keep their measures;
// - lines break between words where they can, and inside a word only where the word is longer than a
//   line; each line is first filled as far as it goes, and broken again between words only when a place
//   to do so lies within what fits, so a long word never costs more than its own length;
// - at most kMaxShownChars characters are laid out (a name, a one-line value; free text that a page shows
//   whole sets kMaxFreeTextChars or no limit): a longer text shows its start and an ellipsis, while text()
//   keeps the whole value for copies, selection and screen readers.
// Positions (selection, hit tests) are positions in the whole text.
class TextLayout {
public:
    // What is laid out at most of one value; the rest shows as an ellipsis.
    static constexpr qsizetype kMaxShownChars = 4000;
    // What is laid out at most of a free text that a page shows whole (a description, an address).
    static constexpr qsizetype kMaxFreeTextChars = 100000;
    // What a tool tip shows at most of a value, in lines of at most kTipLineChars characters.
    static constexpr qsizetype kMaxTipChars = 1000;
    static constexpr qsizetype kTipLineChars = 80;
    // The length a piece of a long text is cut near, and how far a cut may move back to a boundary.
    static constexpr int kPieceChars = TextPieces::kPieceChars;
    static constexpr int kCutWindow = TextPieces::kCutWindow;
    // A text up to this long is shaped whole and measured exactly.
    static constexpr qsizetype kExactChars = 12 * 1024;
    // How many pieces of a long text keep their glyphs at most.
    static constexpr int kKeptShapedPieces = TextPieces::kKeptShapedPieces;

    // `text` as it is shown: whole when it has at most `maxChars` characters, else its first characters
    // (never half of one) and an ellipsis.
    static QString shownText(const QString &text, qsizetype maxChars = kMaxShownChars);
    // `text` on one line of `width` pixels, cut with an ellipsis when it does not fit; a line break shows
    // as a blank. Reads only as much of the text as the width can show (and never more than
    // kMaxShownChars characters). `cut` tells whether anything was left out.
    static QString elided(const QString &text, const QFont &font, int width, bool *cut = nullptr);
    // The tool tip of a value: its start (kMaxTipChars), in lines of at most kTipLineChars characters
    // broken between words where they can and inside a word where they must, through the plain-text
    // helper.
    static QString tip(const QString &text);
    // A value from outside as the label of a button, an action, a tab or a group box, which read an "&"
    // as the mark of a keyboard shortcut: every "&" doubled, so that it shows as typed and no shortcut
    // is registered.
    static QString mnemonicFree(const QString &text);

    TextLayout();
    ~TextLayout();
    TextLayout(TextLayout &&other) noexcept;
    TextLayout &operator=(TextLayout &&other) noexcept;

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setFont(const QFont &font);
    const QFont &font() const { return m_pieces.format().font; }
    // At most this many characters are laid out (kMaxShownChars unless set; 0: the whole text).
    void setMaxShownChars(qsizetype chars);
    qsizetype maxShownChars() const { return m_maxShownChars; }
    // At most this many lines (0: no limit); a text that needs more ends its last line in an ellipsis.
    void setMaxLines(int lines);
    int maxLines() const { return m_pieces.format().maxLines; }
    // Every line this many pixels high, its text centred in it; 0 (the default): the font's own line
    // height, with the font's leading between lines.
    void setLineHeight(qreal pixels);
    void setAlignment(Qt::Alignment alignment);
    void setTextDirection(Qt::LayoutDirection direction);

    // The size of the text laid out in lines of `width`: the widest line's natural width and the height.
    // Exact for a short text; in a long one, the pieces not yet shaped count with estimated heights.
    QSizeF size(qreal width) const;
    // Whether the size of the text in `width` holds estimated heights (a long text not shaped whole).
    bool isEstimated(qreal width) const;
    // Shapes the pieces that show between `top` and `bottom` (the text's coordinates in lines of `width`)
    // and `margin` pixels around them (-1: a quarter of the view, at least 100), so that size() and draw()
    // give them their true heights. Gives how far the text that was at `top` moved by the corrected
    // heights of the pieces above it and its own: a view adds it to its scroll position to keep what the
    // user reads in place. At most `budget` pieces are shaped (0: as many as it takes); `done` tells
    // whether all of them are.
    qreal prepareView(qreal width, qreal top, qreal bottom, int budget = 0, qreal margin = -1,
                      bool *done = nullptr) const;
    int lineCount(qreal width) const;
    // Whether what is shown in `width` leaves part of the text out: lines past the limit, or the cap.
    bool isElided(qreal width) const;
    // Whether the text is longer than what is laid out of it.
    bool isCapped() const;

    using Selection = TextSelection;
    // Paints the lines laid out in `width` with their top left at `origin`, in the painter's pen; lines
    // outside `clip` (the painter's coordinates; empty: none) are skipped, and of a long text only the
    // pieces inside it are shaped.
    void draw(QPainter *painter, const QPointF &origin, qreal width, const Selection &selection = {},
              const QRectF &clip = QRectF()) const;
    // The position in the whole text nearest to `point` (relative to the text's top left).
    int positionAt(const QPointF &point, qreal width) const;
    // The glyphs of the lines laid out in `width` that show in `region` (the text's coordinates; empty:
    // all that is shaped), shaping what it takes (checks that no character is drawn broken).
    QList<QGlyphRun> glyphRuns(qreal width, const QRectF &region = QRectF()) const;

    // How many times the text was laid out so far (checks that sizes, paints and mouse moves reuse it).
    int layoutCount() const { return m_layoutCount; }
    // How many times a piece was shaped so far (checks that a new width breaks lines again from the
    // glyphs kept), and how many pieces the text is held in.
    int shapeCount() const { return m_pieces.shapeCount(); }
    int pieceCount() const;

private:
    struct Measure {
        qreal width;
        QSizeF size;
        int lines;
        bool cut;
    };
    void invalidate();
    void setFormat(const TextPieces::Format &format);
    void prepare() const;
    bool exact() const;
    bool shapeRange(qreal width, qreal top, qreal bottom, int budget) const;
    void layExact(qreal width) const;

    QString m_text;
    qsizetype m_maxShownChars = kMaxShownChars;

    mutable bool m_prepared = false;
    mutable qsizetype m_shownChars = 0; // how many characters of the text show
    // What is laid out (the text, or its start and an ellipsis) in its pieces, with the font and options.
    mutable TextPieces m_pieces;
    // The laid-out state of a short text at one width: its lines past the limit.
    mutable qreal m_exactWidth = -1;
    mutable bool m_cut = false;   // lines past the limit were left out
    mutable int m_lastPiece = -1; // then the piece of the last line shown, and that line's text
    mutable int m_lastLineIndex = -1;
    mutable QString m_lastLine;
    mutable QList<Measure> m_measures; // the sizes of the last few widths of a short text
    mutable int m_layoutCount = 0;
};
