#include "core/widgets/text/text_layout.h"

#include "core/utils/plain_text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace {

constexpr QChar kEllipsis(0x2026);
// How many widths' sizes are kept besides the layout itself: a layout asks for the heights of a few.
constexpr qsizetype kKeptMeasures = 8;

} // namespace

struct TextLayout::Laid {
    QTextLayout layout;
    qreal width = -1;
    QSizeF size;
    bool cut = false;  // lines past the limit were left out
    QString lastLine;  // then the last line's text, cut with an ellipsis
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
    m_laid.reset();
    m_measures.clear();
}

void TextLayout::setText(const QString &text) {
    if (text == m_text)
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
    QString shown = shownText(m_text, cap);
    m_shownChars = m_text.size() > cap ? shown.size() - 1 : m_text.size();
    // One paragraph whose line breaks the layout keeps.
    shown.replace(u'\n', QChar::LineSeparator);
    m_shown = shown;
    m_breaks.clear();
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, m_shown);
    for (qsizetype at = lines.toNextBoundary(); at > 0 && at < m_shown.size(); at = lines.toNextBoundary())
        m_breaks.append(int(at));
}

bool TextLayout::isCapped() const {
    prepare();
    return m_shownChars < m_text.size();
}

const TextLayout::Laid &TextLayout::laidOut(qreal width) const {
    if (m_laid && m_laid->width == width)
        return *m_laid;
    prepare();
    ++m_layoutCount;
    auto laid = std::make_unique<Laid>();
    laid->width = width;
    QTextLayout &layout = laid->layout;
    layout.setText(m_shown);
    layout.setFont(m_font);
    layout.setCacheEnabled(true); // painted again and again
    QTextOption option(m_alignment & Qt::AlignHorizontal_Mask);
    option.setTextDirection(m_direction);

    const qreal lineWidth = qMax<qreal>(1, width);
    const qreal leading = QFontMetricsF(m_font).leading();
    const int total = int(m_shown.size());
    auto next = m_breaks.cbegin();
    qreal y = 0;
    qreal widest = 0;
    int lines = 0;
    int lastStart = 0;
    int filled = 0; // the characters the last line holds when filled as far as it goes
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
        filled = line.textLength();
        while (next != m_breaks.cend() && *next <= start)
            ++next;
        // A place between words within what fits: the line breaks between words instead. Only the
        // line before a long word measures it whole, once.
        const bool atLineBreak = end > start && m_shown.at(end - 1) == QChar::LineSeparator;
        if (end < total && !atLineBreak && next != m_breaks.cend() && *next <= end) {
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
        ++lines;
        if (m_maxLines > 0 && lines == m_maxLines) {
            laid->cut = line.textStart() + line.textLength() < total;
            lastStart = line.textStart();
            break;
        }
    }
    layout.endLayout();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    if (laid->cut) {
        // The last line shows the rest cut to fit: as much of the rest as may fit is measured.
        const QFontMetrics metrics(m_font);
        qsizetype take = qMax(filled, 1) * 2 + 8;
        for (;;) {
            const bool all = lastStart + take >= total;
            QString rest = m_shown.mid(lastStart, take);
            rest.replace(QChar::LineSeparator, u' ');
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, int(lineWidth));
            if (shown != rest || all) {
                laid->lastLine = shown;
                break;
            }
            take *= 2;
        }
        widest = qMax(widest, qreal(metrics.horizontalAdvance(laid->lastLine)));
    }
    laid->size = QSizeF(widest, y);

    m_measures.append(Measure{width, laid->size, lines, laid->cut});
    if (m_measures.size() > kKeptMeasures)
        m_measures.removeFirst();
    m_laid = std::move(laid);
    return *m_laid;
}

QSizeF TextLayout::size(qreal width) const {
    if (m_laid && m_laid->width == width)
        return m_laid->size;
    for (const Measure &measure : std::as_const(m_measures)) {
        if (measure.width == width)
            return measure.size;
    }
    return laidOut(width).size;
}

int TextLayout::lineCount(qreal width) const {
    size(width);
    for (const Measure &measure : std::as_const(m_measures)) {
        if (measure.width == width)
            return measure.lines;
    }
    return laidOut(width).layout.lineCount();
}

bool TextLayout::isElided(qreal width) const {
    if (isCapped())
        return true;
    size(width);
    for (const Measure &measure : std::as_const(m_measures)) {
        if (measure.width == width)
            return measure.cut;
    }
    return laidOut(width).cut;
}

void TextLayout::draw(QPainter *painter, const QPointF &origin, qreal width, const Selection &selection,
                      const QRectF &clip) const {
    const Laid &laid = laidOut(width);
    const QTextLayout &layout = laid.layout;
    if (!laid.cut) {
        QList<QTextLayout::FormatRange> ranges;
        if (selection.anchor != selection.cursor) {
            // Past what is shown of a long text, the selection takes in the ellipsis.
            const auto shownAt = [this](int at) { return at > m_shownChars ? int(m_shown.size()) : at; };
            QTextLayout::FormatRange range;
            range.start = shownAt(qMin(selection.anchor, selection.cursor));
            range.length = shownAt(qMax(selection.anchor, selection.cursor)) - range.start;
            range.format.setBackground(selection.background);
            range.format.setForeground(selection.foreground);
            ranges.append(range);
        }
        layout.draw(painter, origin, ranges, clip);
        return;
    }
    // All lines but the last as laid out; the last one shows the rest of the text cut to fit.
    const int last = layout.lineCount() - 1;
    for (int i = 0; i < last; ++i) {
        const QTextLine line = layout.lineAt(i);
        if (clip.isValid() && (origin.y() + line.y() > clip.bottom() ||
                               origin.y() + line.y() + line.height() < clip.top()))
            continue;
        line.draw(painter, origin);
    }
    const QTextLine line = layout.lineAt(last);
    const int flags = int(QStyle::visualAlignment(m_direction, m_alignment) & Qt::AlignHorizontal_Mask);
    painter->save();
    painter->setFont(m_font);
    painter->drawText(QRectF(origin.x(), origin.y() + line.y(), qMax<qreal>(1, width), line.height()),
                      flags | Qt::AlignVCenter | Qt::TextSingleLine, laid.lastLine);
    painter->restore();
}

int TextLayout::positionAt(const QPointF &point, qreal width) const {
    const QTextLayout &layout = laidOut(width).layout;
    if (layout.lineCount() == 0)
        return 0;
    // The first line whose foot is below the point, else the last.
    int low = 0;
    int high = layout.lineCount() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTextLine line = layout.lineAt(middle);
        if (point.y() < line.y() + line.height())
            high = middle;
        else
            low = middle + 1;
    }
    const int at = layout.lineAt(low).xToCursor(point.x());
    return at > m_shownChars ? int(m_text.size()) : at;
}
