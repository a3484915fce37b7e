#include "core/widgets/text/text_pieces.h"

#include "core/widgets/text/text_cuts.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The characters of a long text looked at for the estimate of the pieces not yet shaped, in spots
// spread over the text.
constexpr int kSampleSpots = 8;
constexpr int kSampleChars = 512;

} // namespace

struct TextPieces::Piece {
    std::unique_ptr<QTextLayout> layout; // its glyphs, while it keeps them
    QList<int> breaks;                   // the places between words where a line may break, in the piece
    qreal laidWidth = -1;                // the width its lines were last broken in, and what they measured
    int laidLimit = 0;                   // the limit of lines they were broken with
    qreal height = 0;
    qreal widest = 0;
    int lines = 0;
    bool cut = false;     // the limit left lines out
    qreal advance = -1;   // its width on one line, once it has been shaped
    qreal lineHeight = 0; // a line's height as shaped
    int breakCount = 0;   // its own line breaks
    quint64 used = 0;
};

TextPieces::TextPieces() = default;
TextPieces::~TextPieces() = default;
TextPieces::TextPieces(TextPieces &&other) noexcept = default;
TextPieces &TextPieces::operator=(TextPieces &&other) noexcept = default;

void TextPieces::setText(const QString &text) {
    m_text = text;
    // Pieces of about kPieceChars; the last takes the rest, so none is left short.
    const qsizetype count = qMax<qsizetype>(1, m_text.size() / kPieceChars);
    m_cuts = QList<int>(count + 1, -1);
    m_cuts.first() = 0;
    m_cuts.last() = int(m_text.size());
    m_pieces.clear();
    m_pieces.resize(std::size_t(count));
    m_shaped.clear();
    m_unitAdvance = -1;
    m_calibrated = false;
    m_topsWidth = -1;
    m_topsDirty = true;
}

void TextPieces::setFormat(const Format &format) {
    m_format = format;
    forget();
}

void TextPieces::forget() {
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
}

int TextPieces::start(int index) const {
    int &cut = m_cuts[index];
    if (cut < 0)
        cut = TextCuts::cutNear(m_text, index * kPieceChars, kCutWindow);
    return cut;
}

TextPieces::Piece &TextPieces::piece(int index) const {
    std::unique_ptr<Piece> &piece = m_pieces[std::size_t(index)];
    if (!piece)
        piece = std::make_unique<Piece>();
    return *piece;
}

void TextPieces::estimateUnits() const {
    if (m_unitAdvance >= 0)
        return;
    // A few spots spread over the text stand for the pieces not yet shaped.
    const QFontMetricsF metrics(m_format.font);
    const qsizetype size = m_text.size();
    const int spots = size <= kSampleSpots * kSampleChars ? 1 : kSampleSpots;
    qreal advance = 0;
    qsizetype looked = 0;
    int breaks = 0;
    for (int i = 0; i < spots; ++i) {
        const qsizetype from = spots == 1 ? 0 : (size - kSampleChars) * i / (spots - 1);
        const QStringView spot = QStringView(m_text).mid(from, spots == 1 ? size : kSampleChars);
        advance += TextCuts::estimatedAdvance(spot, metrics, &breaks);
        looked += spot.size();
    }
    m_unitAdvance = looked > 0 ? advance / qreal(looked) : metrics.averageCharWidth();
    m_estimatedLine = m_format.lineHeight > 0 ? m_format.lineHeight : metrics.height();
    Q_UNUSED(breaks);
}

void TextPieces::shape(int index) const {
    Piece &piece = this->piece(index);
    piece.used = ++m_use;
    if (piece.layout)
        return;
    const int start = this->start(index);
    const int end = this->start(index + 1);
    // A piece that ends in a line break of the text's own leaves it out: the next piece starts a line.
    const int length = end - start - (end > start && TextCuts::isLineBreak(m_text.at(end - 1)) ? 1 : 0);
    QString text = m_text.mid(start, length);
    text.replace(u'\n', QChar::LineSeparator); // one paragraph whose line breaks the layout keeps
    piece.breakCount = int(text.count(QChar::LineSeparator));
    piece.breaks.clear();
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    for (qsizetype at = lines.toNextBoundary(); at > 0 && at < text.size(); at = lines.toNextBoundary())
        piece.breaks.append(int(at));
    piece.layout = std::make_unique<QTextLayout>(text, m_format.font);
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

const QTextLayout &TextPieces::lay(int index, qreal width) const {
    Piece &piece = this->piece(index);
    shape(index);
    QTextLayout &layout = *piece.layout;
    const int maxLines = m_format.maxLines;
    if (piece.laidWidth == width && piece.laidLimit == maxLines)
        return layout;
    QTextOption option(m_format.alignment & Qt::AlignHorizontal_Mask);
    option.setTextDirection(m_format.direction);
    const QString &text = layout.text();
    const qreal lineWidth = qMax<qreal>(1, width);
    const qreal lineHeight = m_format.lineHeight;
    const qreal leading = QFontMetricsF(m_format.font).leading();
    const int total = int(text.size());
    auto next = piece.breaks.cbegin();
    qreal y = 0;
    qreal widest = 0;
    qreal advance = 0;
    int lines = 0;
    piece.cut = false;
    // The lines shown before this piece count against the limit.
    int before = 0;
    if (maxLines > 0) {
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
        if (lineHeight > 0) {
            line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
            y += lineHeight;
        } else {
            if (lines > 0)
                y += leading;
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        widest = qMax(widest, line.naturalTextWidth());
        advance += line.naturalTextWidth();
        ++lines;
        if (maxLines > 0 && before + lines == maxLines) {
            piece.cut = line.textStart() + line.textLength() < total || index + 1 < int(m_pieces.size());
            break;
        }
    }
    layout.endLayout();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    if (!piece.cut) {
        piece.advance = advance;
        piece.lineHeight = lines > 0 ? (y + (lineHeight > 0 ? 0 : leading)) / lines : 0;
    }
    piece.laidWidth = width;
    piece.laidLimit = maxLines;
    piece.height = y;
    piece.widest = widest;
    piece.lines = lines;
    if (width == m_topsWidth)
        m_topsDirty = true;
    return layout;
}

TextPieces::Whole TextPieces::layWhole(qreal width) const {
    Whole whole;
    const int count = this->count();
    whole.shown = count;
    for (int i = 0; i < count; ++i) {
        lay(i, width);
        if (m_pieces[std::size_t(i)]->cut) {
            whole.cut = true;
            whole.shown = i + 1;
            break;
        }
    }
    // The pieces past the limit take no room.
    for (int i = whole.shown; i < count; ++i) {
        Piece &rest = piece(i);
        rest.laidWidth = width;
        rest.laidLimit = m_format.maxLines;
        rest.height = 0;
        rest.lines = 0;
        rest.widest = 0;
    }
    m_topsDirty = true;
    for (int i = 0; i < whole.shown; ++i) {
        whole.widest = qMax(whole.widest, m_pieces[std::size_t(i)]->widest);
        whole.lines += m_pieces[std::size_t(i)]->lines;
    }
    return whole;
}

bool TextPieces::shapeRange(qreal width, qreal top, qreal bottom, int budget, int *laid) const {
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
            if (budget > 0 && shaped >= budget) {
                if (laid)
                    *laid += shaped;
                return false;
            }
            lay(i, width);
            ++shaped;
            changed = true;
        }
        if (!changed)
            break;
    }
    if (laid)
        *laid += shaped;
    if (!m_calibrated && shaped > 0)
        calibrate();
    return true;
}

void TextPieces::calibrate() const {
    // The first pieces shaped tell how far the estimate was off: the rest is estimated from them.
    m_calibrated = true;
    estimateUnits();
    qreal measured = 0;
    qreal estimated = 0;
    qreal lineHeights = 0;
    int pieces = 0;
    const QFontMetricsF metrics(m_format.font);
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

const QTextLayout *TextPieces::laidOut(int index, qreal width) const {
    const std::unique_ptr<Piece> &known = m_pieces[std::size_t(index)];
    return known && known->layout && known->laidWidth == width ? known->layout.get() : nullptr;
}

qreal TextPieces::height(int index, qreal width) const {
    const std::unique_ptr<Piece> &known = m_pieces[std::size_t(index)];
    if (known && known->laidWidth == width)
        return known->height;
    // A piece in view is broken again at a new width from the glyphs it keeps (shapeRange, lay);
    // breaking lines costs in some fonts as much as shaping (a colour emoji's bitmap is read for its
    // bearings), so a size asked for elsewhere is estimated from the piece's own measures.
    estimateUnits();
    const qreal leading = m_format.lineHeight > 0 ? 0 : QFontMetricsF(m_format.font).leading();
    qreal advance = 0;
    qreal line = m_estimatedLine;
    qreal breaks = 0;
    if (known && known->advance >= 0) { // shaped once: its own measures
        advance = known->advance;
        line = known->lineHeight > 0 ? known->lineHeight : line;
        breaks = known->breakCount;
    } else {
        const int length =
            m_cuts[index] >= 0 && m_cuts[index + 1] >= 0 ? m_cuts[index + 1] - m_cuts[index] : kPieceChars;
        advance = m_unitAdvance * length;
    }
    // Lines broken between words leave part of each line empty: a little more than the advance.
    const qreal lines = qMax<qreal>(1, std::ceil(advance * 1.05 / qMax<qreal>(1, width) + breaks * 0.5));
    return lines * line - (m_format.lineHeight > 0 ? 0 : leading);
}

int TextPieces::lines(int index, qreal width) const {
    const std::unique_ptr<Piece> &known = m_pieces[std::size_t(index)];
    if (known && known->laidWidth == width)
        return known->lines;
    const qreal leading = m_format.lineHeight > 0 ? 0 : QFontMetricsF(m_format.font).leading();
    estimateUnits();
    const qreal line = known && known->lineHeight > 0 ? known->lineHeight : m_estimatedLine;
    return qMax(1, int(std::lround((height(index, width) + leading) / qMax<qreal>(1, line))));
}

const QList<qreal> &TextPieces::tops(qreal width) const {
    if (width == m_topsWidth && !m_topsDirty)
        return m_tops;
    m_topsWidth = width;
    const int count = this->count();
    const qreal leading = m_format.lineHeight > 0 ? 0 : QFontMetricsF(m_format.font).leading();
    m_tops.resize(count + 1);
    qreal y = 0;
    for (int i = 0; i < count; ++i) {
        m_tops[i] = y;
        y += height(i, width) + (i + 1 < count ? leading : 0);
    }
    m_tops[count] = y;
    m_topsDirty = false;
    return m_tops;
}

int TextPieces::pieceAt(qreal y, qreal width) const {
    const QList<qreal> &top = tops(width);
    // The last piece whose top is at or above y.
    const auto after = std::upper_bound(top.cbegin(), top.cend() - 1, y);
    return qMax(0, int(after - top.cbegin()) - 1);
}

QSizeF TextPieces::size(qreal width) const {
    const QList<qreal> &top = tops(width);
    qreal widest = 0;
    for (int i : std::as_const(m_shaped)) {
        const Piece &known = *m_pieces[std::size_t(i)];
        widest = qMax(widest, known.laidWidth == width ? known.widest : 0);
    }
    // A long text fills its lines.
    estimateUnits();
    widest = qMax(widest, qMin<qreal>(width, m_unitAdvance * qreal(m_text.size())));
    return {widest, top.last()};
}

bool TextPieces::isEstimated(qreal width) const {
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        if (!m_pieces[i] || m_pieces[i]->laidWidth != width)
            return true;
    }
    return false;
}

int TextPieces::lineCount(qreal width) const {
    int lines = 0;
    for (int i = 0; i < count(); ++i)
        lines += this->lines(i, width);
    return lines;
}
