#pragma once

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;
class QTextLayout;

// A stretch of a text to paint as selected: positions in the whole text, in either order.
struct TextSelection {
    int anchor = 0;
    int cursor = 0;
    QBrush background;
    QBrush foreground;
};

// Lays out text that comes from outside (the service, the socket, other users) for every widget that
// shows it: the value labels, the chat's bubbles, the notices. Such a text may be megabytes long and may
// hold a word with no place to break (a pasted link, a blob); laying it out costs time in proportion to
// its length, whatever its words:
// - lines break between words where they can, and inside a word only where the word is longer than a
//   line; each line is first filled as far as it goes, and broken again between words only when a place
//   to do so lies within what fits, so a long word never costs more than its own length;
// - at most kMaxShownChars characters are laid out (a name, a one-line value; free text that a page shows
//   whole sets kMaxFreeTextChars or no limit): a longer text shows its start and an ellipsis, while text()
//   keeps the whole value for copies, selection and screen readers;
// - the layout is kept for the last width it was made for (and the sizes of a few more widths), and made
//   again only when the text, the font, an option or the width changes.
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
    const QFont &font() const { return m_font; }
    // At most this many characters are laid out (kMaxShownChars unless set; 0: the whole text).
    void setMaxShownChars(qsizetype chars);
    qsizetype maxShownChars() const { return m_maxShownChars; }
    // At most this many lines (0: no limit); a text that needs more ends its last line in an ellipsis.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // Every line this many pixels high, its text centred in it; 0 (the default): the font's own line
    // height, with the font's leading between lines.
    void setLineHeight(qreal pixels);
    void setAlignment(Qt::Alignment alignment);
    void setTextDirection(Qt::LayoutDirection direction);

    // The size of the text laid out in lines of `width`: the widest line's natural width and the height.
    QSizeF size(qreal width) const;
    int lineCount(qreal width) const;
    // Whether what is shown in `width` leaves part of the text out: lines past the limit, or the cap.
    bool isElided(qreal width) const;
    // Whether the text is longer than what is laid out of it.
    bool isCapped() const;

    using Selection = TextSelection;
    // Paints the lines laid out in `width` with their top left at `origin`, in the painter's pen; lines
    // outside `clip` (the painter's coordinates; empty: none) are skipped.
    void draw(QPainter *painter, const QPointF &origin, qreal width, const Selection &selection = {},
              const QRectF &clip = QRectF()) const;
    // The position in the whole text nearest to `point` (relative to the text's top left).
    int positionAt(const QPointF &point, qreal width) const;

    // How many times the text was laid out so far (checks that sizes, paints and mouse moves reuse it).
    int layoutCount() const { return m_layoutCount; }

private:
    struct Laid;
    struct Measure {
        qreal width;
        QSizeF size;
        int lines;
        bool cut;
    };
    void invalidate();
    void prepare() const;
    const Laid &laidOut(qreal width) const;

    QString m_text;
    QFont m_font;
    qsizetype m_maxShownChars = kMaxShownChars;
    int m_maxLines = 0;
    qreal m_lineHeight = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;

    mutable bool m_prepared = false;
    mutable QString m_shown;      // what is laid out: the start of the text, line breaks kept in its lines
    mutable qsizetype m_shownChars = 0; // how many characters of the text that shows
    mutable QList<int> m_breaks;  // the places between words where a line may break, in order
    mutable std::unique_ptr<Laid> m_laid;
    mutable QList<Measure> m_measures; // the sizes of the last few widths
    mutable int m_layoutCount = 0;
};
