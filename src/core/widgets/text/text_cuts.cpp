/*
 * Chooses where a long text is cut into pieces and estimates how wide a piece that is not yet
 * shaped will be, using only its characters. cutNear looks at a window of `reach` plus kCutContext
 * characters on each side of the cut. It tries, in order, the text's own line break, a line
 * boundary, a grapheme boundary going back, and the next grapheme boundary going forward.
 * estimatedAdvance walks the code points and adds a width for each one.
 */
#include "core/widgets/text/text_cuts.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

namespace TextCuts {

namespace {
// The characters looked at on each side of a cut, so that the boundary rules see its neighbours.
constexpr int kCutContext = 32;
} // namespace

bool isLineBreak(QChar c) {
    return c == u'\n' || c == QChar::LineSeparator;
}

int cutNear(const QString &text, int at, int reach) {
    const int size = int(text.size());
    if (at <= 0)
        return 0;
    if (at >= size)
        return size;
    // The window reaches kCutContext characters past `reach` on each side so that
    // QTextBoundaryFinder sees real neighbours around the cut. For example, at 1000 with reach 100
    // in a long text, the window covers 868 to 1132.
    const int from = qMax(0, at - reach - kCutContext);
    const int to = qMin(size, at + reach + kCutContext);
    const QStringView window = QStringView(text).mid(from, to - from);
    const int rel = at - from;
    // low is the earliest cut allowed, relative to the window. It is never more than `reach` back
    // and never inside the leading context. When the window starts at the text, low is 1, so a cut
    // is never 0. For at 1000 and reach 100, rel is 132 and low is 32.
    const int low = qMax(from == 0 ? 1 : kCutContext, rel - reach);
    // The text's own line break wins: the cut goes just after it, so the break ends the piece.
    for (int i = rel; i >= low; --i) {
        if (isLineBreak(window.at(i - 1)))
            return from + i;
    }
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, window);
    lines.setPosition(rel);
    // A position already on a boundary is kept as it is; otherwise the boundary before it is used.
    qsizetype found = lines.isAtBoundary() ? rel : lines.toPreviousBoundary();
    if (found >= low)
        return from + int(found);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window);
    graphemes.setPosition(rel);
    found = graphemes.isAtBoundary() ? rel : graphemes.toPreviousBoundary();
    if (found >= low)
        return from + int(found);
    // There is no grapheme boundary within reach behind the cut, so the cut moves forward to the
    // next one. It may not go into the trailing context unless the window ends where the text
    // ends.
    graphemes.setPosition(rel);
    found = graphemes.toNextBoundary();
    const qsizetype high = to == size ? window.size() : window.size() - kCutContext;
    if (found > rel && found <= high)
        return from + int(found);
    return text.at(at - 1).isHighSurrogate() ? at - 1 : at; // at least never half a pair of surrogates
}

// `breaks` is dereferenced on every line break, so it must point to a counter the caller owns; it
// is only ever added to. A surrogate pair is read as one code point.
qreal estimatedAdvance(QStringView text, const QFontMetricsF &metrics, int *breaks) {
    const qreal narrow = metrics.averageCharWidth();
    const qreal wide = metrics.height();
    qreal advance = 0;
    bool joined = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (code == u'\n' || code == QChar::LineSeparator) {
            ++*breaks;
            joined = false;
            continue;
        }
        // After this joining character, the next counted character adds nothing. A joined sequence
        // therefore costs as much as its first member.
        if (code == 0x200D) {
            joined = true;
            continue;
        }
        const QChar::Category category = QChar::category(code);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
            category == QChar::Mark_SpacingCombining || category == QChar::Other_Format ||
            (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0x1F3FB && code <= 0x1F3FF) ||
            (code >= 0xE0020 && code <= 0xE007F) || QChar::isLowSurrogate(code))
            continue;
        if (joined) {
            joined = false;
            continue;
        }
        // Characters in these ranges count the font's height, or 0.85 of it; all others count the
        // average width. With an average width of 7 and a height of 18, "ab" comes to 14, while
        // one character of the first range comes to 18.
        if ((code >= 0x1F000 && code < 0x20000) || (code >= 0x2600 && code < 0x27C0))
            advance += wide;
        else if ((code >= 0x1100 && code < 0x1200) || (code >= 0x2E80 && code < 0xA4D0) ||
                 (code >= 0xAC00 && code < 0xD7A4) || (code >= 0xF900 && code < 0xFB00) ||
                 (code >= 0xFE30 && code < 0xFE50) || (code >= 0xFF00 && code < 0xFF61) ||
                 (code >= 0x20000 && code < 0x3FFFE))
            advance += wide * 0.85;
        else
            advance += narrow;
    }
    return advance;
}

} // namespace TextCuts
