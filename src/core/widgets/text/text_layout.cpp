/*
 * Lays out a possibly huge external text for painting, measuring, hit tests and glyph checks, on
 * top of TextPieces, which holds the shown text in pieces. Setters store the font and options in
 * the pieces' format or the text in m_text, and drop what was measured from them. prepare() then
 * lazily caps the text to what is shown and hands it to the pieces. A short or line-limited text
 * is laid out whole by layExact(), which remembers the sizes of a few widths in m_measures. A
 * longer one only shapes the pieces near a view through shapeRange(). draw() and positionAt()
 * translate between positions in the whole text and positions in what is shown. The static helpers
 * cut, elide, wrap or escape a single string for labels and tool tips.
 */
#include "core/widgets/text/text_layout.h"

#include "core/utils/plain_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <utility>

namespace {

// Appended after every cut, so a capped text's shown string is one character longer than the
// characters it shows.
constexpr QChar kEllipsis(0x2026);
// How many widths' sizes of a short text are kept: a layout asks for the heights of a few.
constexpr qsizetype kKeptMeasures = 8;

} // namespace

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout &&other) noexcept = default;
TextLayout &TextLayout::operator=(TextLayout &&other) noexcept = default;

QString TextLayout::shownText(const QString &text, qsizetype maxChars) {
    if (text.size() <= maxChars)
        return text;
    // A cap of 0 or less still keeps one character: "abc" with a cap of 0 gives "a" and the
    // ellipsis.
    maxChars = qMax<qsizetype>(1, maxChars);
    // The cut falls between two characters as the user sees them (a letter and its marks, a pair of
    // surrogates, an emoji sequence); only the characters around the cut are looked at.
    const QString head = text.left(maxChars + 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, head);
    graphemes.setPosition(maxChars);
    // With a cap of 3 on "abé" written as e plus a combining accent and then "cd", position 3
    // falls between the e and its accent, so the cut moves back to 2 and "ab…" is returned.
    qsizetype cut = graphemes.isAtBoundary() ? maxChars : graphemes.toPreviousBoundary();
    if (cut <= 0) { // one character as long as the cap: at least never half a pair of surrogates
        cut = maxChars;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
    }
    return text.left(cut) + kEllipsis;
}

QString TextLayout::elided(const QString &text, const QFont &font, int width, bool *cut) {
    const QFontMetrics metrics(font);
    const qsizetype total = text.size();
    // Twice as many characters as the width holds at the font's average width, more while all of them
    // fit, and never more than the cap.
    qsizetype take = qsizetype(qMax(0, width)) * 2 / qMax(1, metrics.averageCharWidth()) + 16;
    for (;;) {
        take = qMin(take, kMaxShownChars);
        const bool whole = take >= total;
        // Only at the cap does shownText pick a grapheme boundary and add its own ellipsis; below
        // it, a plain prefix is enough, because a prefix that fits unelided is thrown away and
        // read again longer.
        QString part = whole ? text : take >= kMaxShownChars ? shownText(text, take) : text.left(take);
        part.replace(u'\n', u' ');
        part.replace(QChar::LineSeparator, u' ');
        const QString shown = metrics.elidedText(part, Qt::ElideRight, width);
        // The loop stops once the font had to elide, the whole text was read, or the cap was
        // reached; a prefix that still fits whole could hide text that does not.
        if (shown != part || whole || take >= kMaxShownChars) {
            if (cut)
                *cut = shown != part || !whole;
            return shown;
        }
        take *= 2;
    }
}

QString TextLayout::tip(const QString &text) {
    const QString shown = shownText(text, kMaxTipChars);
    QList<qsizetype> breaks; // the places between words where a line may break, in order
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, shown);
    // Boundaries at 0 and at the end are left out, so the list holds only places strictly inside
    // the text.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < shown.size(); at = finder.toNextBoundary())
        breaks.append(at);
    QString lines;
    // One extra newline per kTipLineChars characters covers the breaks added inside long
    // paragraphs.
    lines.reserve(shown.size() + shown.size() / kTipLineChars + 1);
    auto next = breaks.cbegin();
    qsizetype start = 0;
    while (start < shown.size()) {
        const qsizetype newline = shown.indexOf(u'\n', start);
        const qsizetype paragraphEnd = newline < 0 ? shown.size() : newline;
        qsizetype end = paragraphEnd;
        if (end - start > kTipLineChars) {
            // The last place between words that the line reaches; inside the word when there is none
            // (never between the two halves of a pair of surrogates).
            while (next != breaks.cend() && *next <= start)
                ++next;
            qsizetype between = -1;
            for (auto it = next; it != breaks.cend() && *it <= start + kTipLineChars; ++it)
                between = *it;
            // For a 200-character paragraph with a blank at index 70, the boundary 71 is the last
            // one within 80, so the line ends there and its trailing blank is chopped below,
            // leaving 70 characters.
            end = between > start ? between : start + kTipLineChars;
            if (between <= start && shown.at(end - 1).isHighSurrogate())
                --end;
        }
        QStringView line = QStringView(shown).mid(start, end - start);
        // Only a line broken inside a paragraph loses its trailing blanks; the paragraph's own
        // last line keeps them.
        while (end < paragraphEnd && !line.isEmpty() && line.back().isSpace())
            line.chop(1); // the blank a line ends in
        lines += line;
        // A line ending at the paragraph's newline skips that newline, and the newline is written
        // back just below, so a trailing newline in the text still shows.
        start = end == paragraphEnd && newline >= 0 ? end + 1 : end;
        if (start < shown.size() || end == newline)
            lines += u'\n';
    }
    return plainTextTip(lines);
}

QString TextLayout::mnemonicFree(const QString &text) {
    QString free = text;
    // Doubling is applied to every "&", including any that are already doubled, so "a && b"
    // becomes "a &&&& b" and shows exactly as it was typed.
    return free.replace(u'&', QStringLiteral("&&"));
}

void TextLayout::invalidate() {
    // The sizes of a short text go with the lines they were measured from.
    m_exactWidth = -1;
    m_measures.clear();
}

void TextLayout::setFormat(const TextPieces::Format &format) {
    m_pieces.setFormat(format);
    invalidate();
}

void TextLayout::setText(const QString &text) {
    // The pointer and size check skips the character comparison when the same shared string is set
    // again.
    if ((text.constData() == m_text.constData() && text.size() == m_text.size()) || text == m_text)
        return;
    m_text = text;
    m_prepared = false;
    invalidate();
}

void TextLayout::setFont(const QFont &font) {
    const QFont &current = m_pieces.format().font;
    // A font equal in value but with a different set of explicitly chosen properties still counts
    // as a change, since it resolves differently against a parent font.
    if (font == current && font.resolveMask() == current.resolveMask())
        return;
    TextPieces::Format format = m_pieces.format();
    format.font = font;
    setFormat(format);
}

void TextLayout::setMaxShownChars(qsizetype chars) {
    // A negative cap becomes 0, which prepare() reads as no cap at all.
    chars = qMax<qsizetype>(0, chars);
    if (chars != m_maxShownChars) {
        m_maxShownChars = chars;
        // Unlike the format setters, the cap changes what is shown, so the shown text and its
        // pieces must be built again.
        m_prepared = false;
        invalidate();
    }
}

void TextLayout::setMaxLines(int lines) {
    lines = qMax(0, lines);
    if (lines != m_pieces.format().maxLines) {
        TextPieces::Format format = m_pieces.format();
        format.maxLines = lines;
        setFormat(format);
    }
}

void TextLayout::setLineHeight(qreal pixels) {
    if (pixels != m_pieces.format().lineHeight) {
        TextPieces::Format format = m_pieces.format();
        format.lineHeight = qMax<qreal>(0, pixels);
        setFormat(format);
    }
}

void TextLayout::setAlignment(Qt::Alignment alignment) {
    if (alignment != m_pieces.format().alignment) {
        TextPieces::Format format = m_pieces.format();
        format.alignment = alignment;
        setFormat(format);
    }
}

void TextLayout::setTextDirection(Qt::LayoutDirection direction) {
    if (direction != m_pieces.format().direction) {
        TextPieces::Format format = m_pieces.format();
        format.direction = direction;
        setFormat(format);
    }
}

void TextLayout::prepare() const {
    if (m_prepared)
        return;
    m_prepared = true;
    // A cap of 0 means the whole text is laid out.
    const qsizetype cap = m_maxShownChars > 0 ? m_maxShownChars : m_text.size();
    const QString shown = shownText(m_text, cap); // the text itself, not a copy, when it shows whole
    // With a 10000-character text and a cap of 4000, the shown string has 4001 characters with the
    // ellipsis, and m_shownChars is 4000.
    m_shownChars = m_text.size() > cap ? shown.size() - 1 : m_text.size();
    m_pieces.setText(shown);
    m_exactWidth = -1;
    m_measures.clear();
}

int TextLayout::pieceCount() const {
    prepare();
    return m_pieces.count();
}

bool TextLayout::exact() const {
    prepare();
    // A line limit makes the layout exact whatever the length, because layWhole stops at the
    // limit; without one, only texts up to kExactChars are laid out whole.
    return m_pieces.format().maxLines > 0 || m_pieces.text().size() <= kExactChars;
}

void TextLayout::layExact(qreal width) const {
    // Only the width of the last layout is kept here; size() finds earlier widths in m_measures
    // without coming back through this method.
    if (m_exactWidth == width)
        return;
    m_exactWidth = width;
    ++m_layoutCount;
    m_cut = false;
    m_lastPiece = -1;
    m_lastLineIndex = -1;
    m_lastLine.clear();
    // layWhole lays the pieces in order until the line limit cuts one and gives the rest no
    // height, so tops() then reflects only what shows.
    const TextPieces::Whole whole = m_pieces.layWhole(width);
    m_cut = whole.cut;
    const QList<qreal> &top = m_pieces.tops(width);
    qreal widest = whole.widest;
    if (m_cut) {
        // The last line shows the rest cut to fit: as much of the rest as may fit is measured.
        m_lastPiece = whole.shown - 1;
        const QTextLayout &layout = *m_pieces.laidOut(m_lastPiece, width);
        m_lastLineIndex = layout.lineCount() - 1;
        const QTextLine line = layout.lineAt(m_lastLineIndex);
        // This is the position of the last shown line in the whole shown text: the piece's start
        // plus the line's offset within the piece.
        const int lastStart = m_pieces.start(m_lastPiece) + line.textStart();
        const QString &shown = m_pieces.text();
        const int total = int(shown.size());
        const QFontMetrics metrics(m_pieces.format().font);
        // A last line of 40 characters reads 88 characters of the rest first and doubles that
        // until the font elides or the text ends.
        qsizetype take = qMax(line.textLength(), 1) * 2 + 8;
        for (;;) {
            const bool all = lastStart + take >= total;
            QString rest = shown.mid(lastStart, take);
            rest.replace(u'\n', u' ');
            rest.replace(QChar::LineSeparator, u' ');
            const QString shownLine = metrics.elidedText(rest, Qt::ElideRight, int(qMax<qreal>(1, width)));
            // The elided last line is kept when the font cut it, or when the whole rest fits and
            // nothing more is left to read.
            if (shownLine != rest || all) {
                m_lastLine = shownLine;
                break;
            }
            take *= 2;
        }
        widest = qMax(widest, qreal(metrics.horizontalAdvance(m_lastLine)));
    }
    // The height is the bottom of the tops list, in which the pieces past the limit count as 0.
    m_measures.append(Measure{width, QSizeF(widest, top.last()), whole.lines, m_cut});
    // Oldest first: when a ninth width is measured, the first one laid out is forgotten.
    if (m_measures.size() > kKeptMeasures)
        m_measures.removeFirst();
}

bool TextLayout::shapeRange(qreal width, qreal top, qreal bottom, int budget) const {
    int laid = 0;
    const bool all = m_pieces.shapeRange(width, top, bottom, budget, &laid);
    // One layout is counted per call that shaped or re-broke any piece, however many pieces it
    // laid.
    if (laid > 0)
        ++m_layoutCount;
    return all;
}

qreal TextLayout::prepareView(qreal width, qreal top, qreal bottom, int budget, qreal margin, bool *done) const {
    if (done)
        *done = true;
    if (exact()) {
        layExact(width);
        // An exact text has true heights already, so nothing above the view can move.
        return 0;
    }
    // The text at `top`: a piece and how far into it, kept as a share of its height.
    const int anchor = m_pieces.pieceAt(top, width);
    const qreal anchorTop = m_pieces.tops(width).at(anchor);
    const qreal anchorHeight = qMax<qreal>(1, m_pieces.height(anchor, width));
    // The anchor has an estimated top of 1000 and height of 200, and the view's top is 1050, which
    // gives a share of 0.25. If shaping moves the anchor's top to 1100 and its height to 240, the
    // result is 1100 + 60 - 1050 = 110.
    const qreal share = qBound<qreal>(0, (top - anchorTop) / anchorHeight, 1);
    if (margin < 0)
        margin = qMax<qreal>(100, (bottom - top) / 4);
    const bool all = shapeRange(width, qMax<qreal>(0, top - margin), bottom + margin, budget);
    if (done)
        *done = all;
    const QList<qreal> &now = m_pieces.tops(width);
    const qreal moved = now.at(anchor) + share * m_pieces.height(anchor, width) - top;
    return moved;
}

QSizeF TextLayout::size(qreal width) const {
    if (exact()) {
        for (const Measure &measure : std::as_const(m_measures)) {
            if (measure.width == width)
                return measure.size;
        }
        layExact(width);
        // layExact has just appended this width's measure as the last entry.
        return m_measures.last().size;
    }
    return m_pieces.size(width);
}

bool TextLayout::isEstimated(qreal width) const {
    if (exact())
        return false;
    return m_pieces.isEstimated(width);
}

int TextLayout::lineCount(qreal width) const {
    if (exact()) {
        // Through size(), this width's measure is now in m_measures, either found or newly
        // appended.
        size(width);
        for (const Measure &measure : std::as_const(m_measures)) {
            if (measure.width == width)
                return measure.lines;
        }
    }
    return m_pieces.lineCount(width);
}

bool TextLayout::isElided(qreal width) const {
    if (isCapped())
        return true;
    // A line limit always makes the text exact, so a text that is not exact has no limit to elide
    // by.
    if (!exact())
        return false;
    size(width);
    for (const Measure &measure : std::as_const(m_measures)) {
        if (measure.width == width)
            return measure.cut;
    }
    return m_cut;
}

bool TextLayout::isCapped() const {
    prepare();
    return m_shownChars < m_text.size();
}

void TextLayout::draw(QPainter *painter, const QPointF &origin, qreal width, const Selection &selection,
                      const QRectF &clip) const {
    prepare();
    const bool whole = exact();
    qreal top = 0;
    qreal bottom = 0;
    if (clip.isValid()) {
        top = clip.top() - origin.y();
        bottom = clip.bottom() - origin.y();
    } else {
        // Without a clip, every piece from the top to the full height is shaped.
        bottom = size(width).height();
    }
    if (whole)
        layExact(width);
    else
        shapeRange(width, qMax<qreal>(0, top), bottom, 0);
    const QList<qreal> &top0 = m_pieces.tops(width);
    const int first = clip.isValid() ? m_pieces.pieceAt(top, width) : 0;
    const int last = clip.isValid() ? m_pieces.pieceAt(bottom, width) : m_pieces.count() - 1;
    // The anchor may lie after the cursor; the span is the same either way.
    const int selStart = qMin(selection.anchor, selection.cursor);
    const int selEnd = qMax(selection.anchor, selection.cursor);
    // Past what is shown of a long text, the selection takes in the ellipsis.
    const int shownSize = int(m_pieces.text().size());
    // In the 10000-character example, a selection from 3990 to 9000 becomes 3990 to 4001 in the
    // shown text, so it includes the ellipsis.
    const auto shownAt = [this, shownSize](int at) { return at > m_shownChars ? shownSize : at; };
    const TextPieces::Format &format = m_pieces.format();
    for (int i = first; i <= last; ++i) {
        const QTextLayout *laid = m_pieces.laidOut(i, width);
        if (!laid || m_pieces.lines(i, width) == 0)
            continue;
        const QTextLayout &layout = *laid;
        const QPointF at(origin.x(), origin.y() + top0.at(i));
        const int start = m_pieces.start(i);
        if (whole && i == m_lastPiece) {
            // All lines but the last as laid out; the last one shows the rest of the text cut to fit.
            for (int l = 0; l < m_lastLineIndex; ++l) {
                const QTextLine line = layout.lineAt(l);
                if (clip.isValid() &&
                    (at.y() + line.y() > clip.bottom() || at.y() + line.y() + line.height() < clip.top()))
                    continue;
                line.draw(painter, at);
            }
            const QTextLine line = layout.lineAt(m_lastLineIndex);
            // visualAlignment mirrors a leading or trailing alignment for right-to-left text, as
            // drawText takes absolute flags.
            const int flags =
                int(QStyle::visualAlignment(format.direction, format.alignment) & Qt::AlignHorizontal_Mask);
            painter->save();
            painter->setFont(format.font);
            painter->drawText(QRectF(at.x(), at.y() + line.y(), qMax<qreal>(1, width), line.height()),
                              flags | Qt::AlignVCenter | Qt::TextSingleLine, m_lastLine);
            painter->restore();
            continue;
        }
        QList<QTextLayout::FormatRange> ranges;
        if (selStart != selEnd) {
            const int from = qMax(shownAt(selStart), start) - start;
            const int to = qMin(shownAt(selEnd), m_pieces.start(i + 1)) - start;
            if (to > from) {
                QTextLayout::FormatRange range;
                range.start = from;
                range.length = to - from;
                range.format.setBackground(selection.background);
                range.format.setForeground(selection.foreground);
                ranges.append(range);
            }
        }
        layout.draw(painter, at, ranges, clip);
    }
}

int TextLayout::positionAt(const QPointF &point, qreal width) const {
    prepare();
    if (exact())
        layExact(width);
    const int index = m_pieces.pieceAt(point.y(), width);
    const QTextLayout &layout = m_pieces.lay(index, width);
    if (layout.lineCount() == 0)
        return 0;
    const qreal y = point.y() - m_pieces.tops(width).at(index);
    // The first line whose foot is below the point, else the last.
    int low = 0;
    int high = layout.lineCount() - 1;
    // The loop keeps low at or below the answer: a line whose bottom is below y sets high to
    // itself, and any other moves low past it. A point below every line ends on the last line.
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTextLine line = layout.lineAt(middle);
        if (y < line.y() + line.height())
            high = middle;
        else
            low = middle + 1;
    }
    const int at = m_pieces.start(index) + layout.lineAt(low).xToCursor(point.x());
    // A hit on the ellipsis (shown position 4001 past 4000 characters) gives the end of the whole
    // text, 10000.
    return at > m_shownChars ? int(m_text.size()) : at;
}

QList<QGlyphRun> TextLayout::glyphRuns(qreal width, const QRectF &region) const {
    prepare();
    const bool whole = exact();
    if (whole)
        layExact(width);
    else if (region.isValid())
        shapeRange(width, region.top(), region.bottom(), 0);
    const int first = region.isValid() ? m_pieces.pieceAt(region.top(), width) : 0;
    const int last = region.isValid() ? m_pieces.pieceAt(region.bottom(), width) : m_pieces.count() - 1;
    QList<QGlyphRun> runs;
    for (int i = first; i <= last; ++i) {
        if (const QTextLayout *layout = m_pieces.laidOut(i, width))
            runs += layout->glyphRuns();
    }
    return runs;
}
