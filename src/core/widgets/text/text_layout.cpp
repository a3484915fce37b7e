#include "core/widgets/text/text_layout.h"

#include "core/utils/plain_text.h"
#include "core/widgets/text/text_cuts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar kEllipsis(0x2026);
// How many widths' sizes of a short text are kept: a layout asks for the heights of a few.
constexpr qsizetype kKeptMeasures = 8;
// The characters of a long text looked at for the estimate of the pieces not yet shaped, in spots
// spread over the text.
constexpr int kSampleSpots = 8;
constexpr int kSampleChars = 512;

} // namespace

struct TextLayout::Piece {
    std::unique_ptr<QTextLayout> layout; // its glyphs, while it keeps them
    QList<int> breaks;      // the places between words where a line may break, in the piece
    qreal laidWidth = -1;   // the width its lines were last broken in, and what they measured
    int laidLimit = 0;      // the limit of lines they were broken with
    qreal height = 0;
    qreal widest = 0;
    int lines = 0;
    bool cut = false;       // the limit left lines out
    qreal advance = -1;     // its width on one line, once it has been shaped
    qreal lineHeight = 0;   // a line's height as shaped
    int breakCount = 0;     // its own line breaks
    quint64 used = 0;
};

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout &&other) noexcept = default;
TextLayout &TextLayout::operator=(TextLayout &&other) noexcept = default;

QString TextLayout::shownText(const QString &text, qsizetype maxChars) {
    if (text.size() <= maxChars)
        return text;
    maxChars = qMax<qsizetype>(1, maxChars);
    // The cut falls between two characters as the user sees them (a letter and its marks, a pair of
    // surrogates, an emoji sequence); only the characters around the cut are looked at.
    const QString head = text.left(maxChars + 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, head);
    graphemes.setPosition(maxChars);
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
        QString part = whole ? text : take >= kMaxShownChars ? shownText(text, take) : text.left(take);
        part.replace(u'\n', u' ');
        part.replace(QChar::LineSeparator, u' ');
        const QString shown = metrics.elidedText(part, Qt::ElideRight, width);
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
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < shown.size(); at = finder.toNextBoundary())
        breaks.append(at);
    QString lines;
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
            end = between > start ? between : start + kTipLineChars;
            if (between <= start && shown.at(end - 1).isHighSurrogate())
                --end;
        }
        QStringView line = QStringView(shown).mid(start, end - start);
        while (end < paragraphEnd && !line.isEmpty() && line.back().isSpace())
            line.chop(1); // the blank a line ends in
        lines += line;
        start = end == paragraphEnd && newline >= 0 ? end + 1 : end;
        if (start < shown.size() || end == newline)
            lines += u'\n';
    }
    return plainTextTip(lines);
}

QString TextLayout::mnemonicFree(const QString &text) {
    QString free = text;
    return free.replace(u'&', QStringLiteral("&&"));
}

void TextLayout::invalidate() {
    // Lines and measures go; what does not depend on the font or the options stays.
    for (auto &piece : m_pieces) {
        if (piece) {
            piece->layout.reset();
            piece->laidWidth = -1;
            piece->advance = -1;
        }
    }
    m_shaped.clear();
    m_unitAdvance = -1;
    m_calibrated = false;
    m_topsWidth = -1;
    m_topsDirty = true;
    m_exactWidth = -1;
    m_measures.clear();
}

void TextLayout::setText(const QString &text) {
    if ((text.constData() == m_text.constData() && text.size() == m_text.size()) || text == m_text)
        return;
    m_text = text;
    m_prepared = false;
    invalidate();
}

void TextLayout::setFont(const QFont &font) {
    if (font == m_font && font.resolveMask() == m_font.resolveMask())
        return;
    m_font = font;
    invalidate();
}

void TextLayout::setMaxShownChars(qsizetype chars) {
    chars = qMax<qsizetype>(0, chars);
    if (chars != m_maxShownChars) {
        m_maxShownChars = chars;
        m_prepared = false;
        invalidate();
    }
}

void TextLayout::setMaxLines(int lines) {
    lines = qMax(0, lines);
    if (lines != m_maxLines) {
        m_maxLines = lines;
        invalidate();
    }
}

void TextLayout::setLineHeight(qreal pixels) {
    if (pixels != m_lineHeight) {
        m_lineHeight = qMax<qreal>(0, pixels);
        invalidate();
    }
}

void TextLayout::setAlignment(Qt::Alignment alignment) {
    if (alignment != m_alignment) {
        m_alignment = alignment;
        invalidate();
    }
}

void TextLayout::setTextDirection(Qt::LayoutDirection direction) {
    if (direction != m_direction) {
        m_direction = direction;
        invalidate();
    }
}

void TextLayout::prepare() const {
    if (m_prepared)
        return;
    m_prepared = true;
    const qsizetype cap = m_maxShownChars > 0 ? m_maxShownChars : m_text.size();
    m_shown = shownText(m_text, cap); // the text itself, not a copy, when it shows whole
    m_shownChars = m_text.size() > cap ? m_shown.size() - 1 : m_text.size();
    // Pieces of about kPieceChars; the last takes the rest, so none is left short.
    const qsizetype count = qMax<qsizetype>(1, m_shown.size() / kPieceChars);
    m_cuts = QList<int>(count + 1, -1);
    m_cuts.first() = 0;
    m_cuts.last() = int(m_shown.size());
    m_pieces.clear();
    m_pieces.resize(std::size_t(count));
    m_shaped.clear();
    m_unitAdvance = -1;
    m_calibrated = false;
    m_topsWidth = -1;
    m_topsDirty = true;
    m_exactWidth = -1;
    m_measures.clear();
}

int TextLayout::pieceCount() const {
    prepare();
    return int(m_pieces.size());
}

bool TextLayout::exact() const {
    prepare();
    return m_maxLines > 0 || m_shown.size() <= kExactChars;
}

int TextLayout::cutAt(int index) const {
    int &cut = m_cuts[index];
    if (cut < 0)
        cut = TextCuts::cutNear(m_shown, index * kPieceChars, kCutWindow);
    return cut;
}

TextLayout::Piece &TextLayout::piece(int index) const {
    std::unique_ptr<Piece> &piece = m_pieces[std::size_t(index)];
    if (!piece)
        piece = std::make_unique<Piece>();
    return *piece;
}

void TextLayout::estimateUnits() const {
    if (m_unitAdvance >= 0)
        return;
    // A few spots spread over the text stand for the pieces not yet shaped.
    const QFontMetricsF metrics(m_font);
    const qsizetype size = m_shown.size();
    const int spots = size <= kSampleSpots * kSampleChars ? 1 : kSampleSpots;
    qreal advance = 0;
    qsizetype looked = 0;
    int breaks = 0;
    for (int i = 0; i < spots; ++i) {
        const qsizetype from = spots == 1 ? 0 : (size - kSampleChars) * i / (spots - 1);
        const QStringView spot = QStringView(m_shown).mid(from, spots == 1 ? size : kSampleChars);
        advance += TextCuts::estimatedAdvance(spot, metrics, &breaks);
        looked += spot.size();
    }
    m_unitAdvance = looked > 0 ? advance / qreal(looked) : metrics.averageCharWidth();
    m_estimatedLine = m_lineHeight > 0 ? m_lineHeight : metrics.height();
    Q_UNUSED(breaks);
}

void TextLayout::shape(int index) const {
    Piece &piece = this->piece(index);
    piece.used = ++m_use;
    if (piece.layout)
        return;
    const int start = cutAt(index);
    const int end = cutAt(index + 1);
    // A piece that ends in a line break of the text's own leaves it out: the next piece starts a line.
    const int length = end - start - (end > start && TextCuts::isLineBreak(m_shown.at(end - 1)) ? 1 : 0);
    QString text = m_shown.mid(start, length);
    text.replace(u'\n', QChar::LineSeparator); // one paragraph whose line breaks the layout keeps
    piece.breakCount = int(text.count(QChar::LineSeparator));
    piece.breaks.clear();
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    for (qsizetype at = lines.toNextBoundary(); at > 0 && at < text.size(); at = lines.toNextBoundary())
        piece.breaks.append(int(at));
    piece.layout = std::make_unique<QTextLayout>(text, m_font);
    piece.layout->setCacheEnabled(true); // its glyphs stay for the next width and the paints
    piece.laidWidth = -1;
    ++m_shapeCount;
    m_shaped.append(index);
    // Only so many pieces keep their glyphs: the least recently used let theirs go and keep their
    // measures.
    while (m_shaped.size() > kKeptShapedPieces) {
        const int oldest = m_shaped.takeFirst();
        if (oldest == index) {
            m_shaped.append(oldest);
            continue;
        }
        m_pieces[std::size_t(oldest)]->layout.reset();
    }
}

void TextLayout::lay(int index, qreal width) const {
    Piece &piece = this->piece(index);
    shape(index);
    if (piece.laidWidth == width && piece.laidLimit == m_maxLines)
        return;
    QTextLayout &layout = *piece.layout;
    QTextOption option(m_alignment & Qt::AlignHorizontal_Mask);
    option.setTextDirection(m_direction);
    const QString &text = layout.text();
    const qreal lineWidth = qMax<qreal>(1, width);
    const qreal leading = QFontMetricsF(m_font).leading();
    const int total = int(text.size());
    auto next = piece.breaks.cbegin();
    qreal y = 0;
    qreal widest = 0;
    qreal advance = 0;
    int lines = 0;
    piece.cut = false;
    // The lines shown before this piece count against the limit.
    int before = 0;
    if (m_maxLines > 0) {
        for (int i = 0; i < index; ++i)
            before += m_pieces[std::size_t(i)] ? m_pieces[std::size_t(i)]->lines : 0;
    }
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // As many characters as fit, whatever the words: a cost in proportion to the line. Breaking
        // between words (Qt's own WrapAtWordBoundaryOrAnywhere) measures the whole word that follows
        // first, which inside a long word costs the rest of the word on every line.
        option.setWrapMode(QTextOption::WrapAnywhere);
        layout.setTextOption(option);
        line.setLineWidth(lineWidth);
        const int start = line.textStart();
        const int end = start + line.textLength();
        while (next != piece.breaks.cend() && *next <= start)
            ++next;
        // A place between words within what fits: the line breaks between words instead. Only the
        // line before a long word measures it whole, once.
        const bool atLineBreak = end > start && text.at(end - 1) == QChar::LineSeparator;
        if (end < total && !atLineBreak && next != piece.breaks.cend() && *next <= end) {
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            line.setLineWidth(lineWidth);
        }
        if (m_lineHeight > 0) {
            line.setPosition(QPointF(0, y + (m_lineHeight - line.height()) / 2));
            y += m_lineHeight;
        } else {
            if (lines > 0)
                y += leading;
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        widest = qMax(widest, line.naturalTextWidth());
        advance += line.naturalTextWidth();
        ++lines;
        if (m_maxLines > 0 && before + lines == m_maxLines) {
            piece.cut = line.textStart() + line.textLength() < total || index + 1 < int(m_pieces.size());
            break;
        }
    }
    layout.endLayout();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    if (!piece.cut) {
        piece.advance = advance;
        piece.lineHeight = lines > 0 ? (y + (m_lineHeight > 0 ? 0 : leading)) / lines : 0;
    }
    piece.laidWidth = width;
    piece.laidLimit = m_maxLines;
    piece.height = y;
    piece.widest = widest;
    piece.lines = lines;
    if (width == m_topsWidth)
        m_topsDirty = true;
}

qreal TextLayout::pieceHeight(int index, qreal width) const {
    const std::unique_ptr<Piece> &known = m_pieces[std::size_t(index)];
    if (known && known->laidWidth == width)
        return known->height;
    // A piece in view is broken again at a new width from the glyphs it keeps (prepareView, draw);
    // breaking lines costs in some fonts as much as shaping (a colour emoji's bitmap is read for its
    // bearings), so a size asked for elsewhere is estimated from the piece's own measures.
    estimateUnits();
    const qreal leading = m_lineHeight > 0 ? 0 : QFontMetricsF(m_font).leading();
    qreal advance = 0;
    qreal line = m_estimatedLine;
    qreal breaks = 0;
    if (known && known->advance >= 0) { // shaped once: its own measures
        advance = known->advance;
        line = known->lineHeight > 0 ? known->lineHeight : line;
        breaks = known->breakCount;
    } else {
        const int length = m_cuts[index] >= 0 && m_cuts[index + 1] >= 0 ? m_cuts[index + 1] - m_cuts[index]
                                                                          : kPieceChars;
        advance = m_unitAdvance * length;
    }
    // Lines broken between words leave part of each line empty: a little more than the advance.
    const qreal lines = qMax<qreal>(1, std::ceil(advance * 1.05 / qMax<qreal>(1, width) + breaks * 0.5));
    return lines * line - (m_lineHeight > 0 ? 0 : leading);
}

int TextLayout::pieceLines(int index, qreal width) const {
    const std::unique_ptr<Piece> &known = m_pieces[std::size_t(index)];
    if (known && known->laidWidth == width)
        return known->lines;
    const qreal leading = m_lineHeight > 0 ? 0 : QFontMetricsF(m_font).leading();
    estimateUnits();
    const qreal line = known && known->lineHeight > 0 ? known->lineHeight : m_estimatedLine;
    return qMax(1, int(std::lround((pieceHeight(index, width) + leading) / qMax<qreal>(1, line))));
}

const QList<qreal> &TextLayout::tops(qreal width) const {
    prepare();
    if (width == m_topsWidth && !m_topsDirty)
        return m_tops;
    m_topsWidth = width;
    const int count = int(m_pieces.size());
    const qreal leading = m_lineHeight > 0 ? 0 : QFontMetricsF(m_font).leading();
    m_tops.resize(count + 1);
    qreal y = 0;
    for (int i = 0; i < count; ++i) {
        m_tops[i] = y;
        y += pieceHeight(i, width) + (i + 1 < count ? leading : 0);
    }
    m_tops[count] = y;
    m_topsDirty = false;
    return m_tops;
}

int TextLayout::pieceAt(qreal y, qreal width) const {
    const QList<qreal> &top = tops(width);
    // The last piece whose top is at or above y.
    const auto after = std::upper_bound(top.cbegin(), top.cend() - 1, y);
    return qMax(0, int(after - top.cbegin()) - 1);
}

void TextLayout::layExact(qreal width) const {
    if (m_exactWidth == width)
        return;
    m_exactWidth = width;
    ++m_layoutCount;
    m_cut = false;
    m_lastPiece = -1;
    m_lastLineIndex = -1;
    m_lastLine.clear();
    const int count = int(m_pieces.size());
    int shown = count;
    for (int i = 0; i < count; ++i) {
        lay(i, width);
        if (m_pieces[std::size_t(i)]->cut) {
            m_cut = true;
            shown = i + 1;
            break;
        }
    }
    // The pieces past the limit take no room.
    for (int i = shown; i < count; ++i) {
        Piece &rest = piece(i);
        rest.laidWidth = width;
        rest.laidLimit = m_maxLines;
        rest.height = 0;
        rest.lines = 0;
        rest.widest = 0;
    }
    m_topsDirty = true;
    const QList<qreal> &top = tops(width);
    qreal widest = 0;
    int lines = 0;
    for (int i = 0; i < shown; ++i) {
        widest = qMax(widest, m_pieces[std::size_t(i)]->widest);
        lines += m_pieces[std::size_t(i)]->lines;
    }
    if (m_cut) {
        // The last line shows the rest cut to fit: as much of the rest as may fit is measured.
        m_lastPiece = shown - 1;
        const QTextLayout &layout = *m_pieces[std::size_t(m_lastPiece)]->layout;
        m_lastLineIndex = layout.lineCount() - 1;
        const QTextLine line = layout.lineAt(m_lastLineIndex);
        const int lastStart = cutAt(m_lastPiece) + line.textStart();
        const int total = int(m_shown.size());
        const QFontMetrics metrics(m_font);
        qsizetype take = qMax(line.textLength(), 1) * 2 + 8;
        for (;;) {
            const bool all = lastStart + take >= total;
            QString rest = m_shown.mid(lastStart, take);
            rest.replace(u'\n', u' ');
            rest.replace(QChar::LineSeparator, u' ');
            const QString shownLine = metrics.elidedText(rest, Qt::ElideRight, int(qMax<qreal>(1, width)));
            if (shownLine != rest || all) {
                m_lastLine = shownLine;
                break;
            }
            take *= 2;
        }
        widest = qMax(widest, qreal(metrics.horizontalAdvance(m_lastLine)));
    }
    m_measures.append(Measure{width, QSizeF(widest, top.last()), lines, m_cut});
    if (m_measures.size() > kKeptMeasures)
        m_measures.removeFirst();
}

bool TextLayout::shapeRange(qreal width, qreal top, qreal bottom, int budget) const {
    // Shaping a piece changes its height and moves the ones after it: the pieces in the range are
    // looked for again until all of them are shaped (or the budget is spent).
    int shaped = 0;
    for (int round = 0; round < 64; ++round) {
        const int first = pieceAt(top, width);
        const int last = pieceAt(bottom, width);
        bool changed = false;
        for (int i = first; i <= last; ++i) {
            const std::unique_ptr<Piece> &known = m_pieces[std::size_t(i)];
            if (known && known->layout && known->laidWidth == width) {
                known->used = ++m_use;
                continue;
            }
            if (budget > 0 && shaped >= budget)
                return false;
            lay(i, width);
            if (shaped++ == 0)
                ++m_layoutCount;
            changed = true;
        }
        if (!changed)
            break;
    }
    if (!m_calibrated && shaped > 0) {
        // The first pieces shaped tell how far the estimate was off: the rest is estimated from them.
        m_calibrated = true;
        estimateUnits();
        qreal measured = 0;
        qreal estimated = 0;
        qreal lineHeights = 0;
        int pieces = 0;
        const QFontMetricsF metrics(m_font);
        for (int i : std::as_const(m_shaped)) {
            const Piece &known = *m_pieces[std::size_t(i)];
            if (known.advance < 0)
                continue;
            int breaks = 0;
            measured += known.advance;
            estimated += TextCuts::estimatedAdvance(known.layout->text(), metrics, &breaks);
            lineHeights += known.lineHeight;
            ++pieces;
        }
        if (pieces > 0 && estimated > 0) {
            m_unitAdvance *= measured / estimated;
            m_estimatedLine = lineHeights / pieces;
            m_topsDirty = true;
        }
    }
    return true;
}

qreal TextLayout::prepareView(qreal width, qreal top, qreal bottom, int budget, qreal margin, bool *done) const {
    if (done)
        *done = true;
    if (exact()) {
        layExact(width);
        return 0;
    }
    // The text at `top`: a piece and how far into it, kept as a share of its height.
    const int anchor = pieceAt(top, width);
    const qreal anchorTop = tops(width).at(anchor);
    const qreal anchorHeight = qMax<qreal>(1, pieceHeight(anchor, width));
    const qreal share = qBound<qreal>(0, (top - anchorTop) / anchorHeight, 1);
    if (margin < 0)
        margin = qMax<qreal>(100, (bottom - top) / 4);
    const bool all = shapeRange(width, qMax<qreal>(0, top - margin), bottom + margin, budget);
    if (done)
        *done = all;
    const QList<qreal> &now = tops(width);
    const qreal moved = now.at(anchor) + share * pieceHeight(anchor, width) - top;
    return moved;
}

QSizeF TextLayout::size(qreal width) const {
    if (exact()) {
        for (const Measure &measure : std::as_const(m_measures)) {
            if (measure.width == width)
                return measure.size;
        }
        layExact(width);
        return m_measures.last().size;
    }
    const QList<qreal> &top = tops(width);
    qreal widest = 0;
    for (int i : std::as_const(m_shaped)) {
        const Piece &known = *m_pieces[std::size_t(i)];
        widest = qMax(widest, known.laidWidth == width ? known.widest : 0);
    }
    // A long text fills its lines.
    estimateUnits();
    widest = qMax(widest, qMin<qreal>(width, m_unitAdvance * qreal(m_shown.size())));
    return {widest, top.last()};
}

bool TextLayout::isEstimated(qreal width) const {
    if (exact())
        return false;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        if (!m_pieces[i] || m_pieces[i]->laidWidth != width)
            return true;
    }
    return false;
}

int TextLayout::lineCount(qreal width) const {
    if (exact()) {
        size(width);
        for (const Measure &measure : std::as_const(m_measures)) {
            if (measure.width == width)
                return measure.lines;
        }
    }
    int lines = 0;
    for (int i = 0; i < int(m_pieces.size()); ++i)
        lines += pieceLines(i, width);
    return lines;
}

bool TextLayout::isElided(qreal width) const {
    if (isCapped())
        return true;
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
        bottom = size(width).height();
    }
    if (whole)
        layExact(width);
    else
        shapeRange(width, qMax<qreal>(0, top), bottom, 0);
    const QList<qreal> &top0 = tops(width);
    const int first = clip.isValid() ? pieceAt(top, width) : 0;
    const int last = clip.isValid() ? pieceAt(bottom, width) : int(m_pieces.size()) - 1;
    const int selStart = qMin(selection.anchor, selection.cursor);
    const int selEnd = qMax(selection.anchor, selection.cursor);
    // Past what is shown of a long text, the selection takes in the ellipsis.
    const auto shownAt = [this](int at) { return at > m_shownChars ? int(m_shown.size()) : at; };
    for (int i = first; i <= last; ++i) {
        const std::unique_ptr<Piece> &known = m_pieces[std::size_t(i)];
        if (!known || !known->layout || known->laidWidth != width || known->lines == 0)
            continue;
        const QTextLayout &layout = *known->layout;
        const QPointF at(origin.x(), origin.y() + top0.at(i));
        const int start = cutAt(i);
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
            const int flags = int(QStyle::visualAlignment(m_direction, m_alignment) & Qt::AlignHorizontal_Mask);
            painter->save();
            painter->setFont(m_font);
            painter->drawText(QRectF(at.x(), at.y() + line.y(), qMax<qreal>(1, width), line.height()),
                              flags | Qt::AlignVCenter | Qt::TextSingleLine, m_lastLine);
            painter->restore();
            continue;
        }
        QList<QTextLayout::FormatRange> ranges;
        if (selStart != selEnd) {
            const int from = qMax(shownAt(selStart), start) - start;
            const int to = qMin(shownAt(selEnd), cutAt(i + 1)) - start;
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
    const int index = pieceAt(point.y(), width);
    lay(index, width);
    const Piece &known = *m_pieces[std::size_t(index)];
    const QTextLayout &layout = *known.layout;
    if (layout.lineCount() == 0)
        return 0;
    const qreal y = point.y() - tops(width).at(index);
    // The first line whose foot is below the point, else the last.
    int low = 0;
    int high = layout.lineCount() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTextLine line = layout.lineAt(middle);
        if (y < line.y() + line.height())
            high = middle;
        else
            low = middle + 1;
    }
    const int at = cutAt(index) + layout.lineAt(low).xToCursor(point.x());
    return at > m_shownChars ? int(m_text.size()) : at;
}

QList<QGlyphRun> TextLayout::glyphRuns(qreal width, const QRectF &region) const {
    prepare();
    const bool whole = exact();
    if (whole)
        layExact(width);
    else if (region.isValid())
        shapeRange(width, region.top(), region.bottom(), 0);
    const int first = region.isValid() ? pieceAt(region.top(), width) : 0;
    const int last = region.isValid() ? pieceAt(region.bottom(), width) : int(m_pieces.size()) - 1;
    QList<QGlyphRun> runs;
    for (int i = first; i <= last; ++i) {
        const std::unique_ptr<Piece> &known = m_pieces[std::size_t(i)];
        if (!known || !known->layout || known->laidWidth != width)
            continue;
        runs += known->layout->glyphRuns();
    }
    return runs;
}
