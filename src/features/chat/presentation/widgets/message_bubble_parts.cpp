#include "features/chat/presentation/widgets/message_bubble_parts.h"

#include "core/utils/app_colors.h"
#include "core/widgets/text/text_layout.h"
#include "features/chat/presentation/widgets/chat_palette.h"
#include "i18n/translations.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <cmath>
#include <utility>

namespace BubbleParts {
QFont font(int points, int weight, bool italic) {
    QFont f;
    f.setPointSize(points);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

const QFont &textFont() {
    static const QFont f = font(14);
    return f;
}
const QFont &translatedFont() {
    static const QFont f = font(14, QFont::Medium);
    return f;
}
const QFont &originalFont() {
    static const QFont f = font(11);
    return f;
}
const QFont &markFont() {
    static const QFont f = font(10, QFont::Normal, true);
    return f;
}
const QFont &quoteFont() {
    static const QFont f = font(12, QFont::Normal, true);
    return f;
}
const QFont &timeFont() {
    static const QFont f = font(10);
    return f;
}
const QFont &chipFont() {
    static const QFont f = font(12, QFont::Medium);
    return f;
}

// The font's size in pixels, which line heights are multiples of.
qreal emPixels(const QFont &f) {
    return QFontInfo(f).pixelSize();
}

// The time row of a text bubble (as high as the status mark at least), the time chip on a medium and
// the date chip.
int footerHeight() {
    static const int height = qMax(14, QFontMetrics(timeFont()).height());
    return height;
}
int mediaChipHeight() {
    static const int height = qMax(20, QFontMetrics(timeFont()).height() + 4);
    return height;
}
int chipHeight() {
    static const int height = qMax(24, QFontMetrics(chipFont()).height() + 6);
    return height;
}

// The height of a line of the font at `lineFactor` times its size.
qreal lineHeight(const QFont &f, qreal lineFactor) {
    return emPixels(f) * lineFactor;
}

QSize ceiled(const QSizeF &size) {
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QPainterPath bubblePath(const QRectF &r, bool mine) {
    const qreal big = 16, small = 4;
    const qreal bl = mine ? big : small, br = mine ? small : big;
    QPainterPath path;
    path.moveTo(r.left() + big, r.top());
    path.lineTo(r.right() - big, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + big);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + big);
    path.quadTo(r.left(), r.top(), r.left() + big, r.top());
    path.closeSubpath();
    return path;
}

QString statusIcon(const QString &status, QColor *color) {
    if (status == QLatin1String("read")) {
        *color = ChatPalette::readTick;
        return QStringLiteral("done_all");
    }
    if (status == QLatin1String("delivered")) {
        *color = AppColors::whiteAt(0.6);
        return QStringLiteral("done_all");
    }
    if (status == QLatin1String("sending")) {
        *color = AppColors::whiteAt(0.4);
        return QStringLiteral("schedule");
    }
    *color = AppColors::whiteAt(0.6);
    return QStringLiteral("check");
}

// Before the time of a message that never reached the service.
int notSentWidth(const MessageRow &row) {
    return row.notSent ? QFontMetrics(timeFont()).horizontalAdvance(t().chat.notSent) + 6 : 0;
}

int footerWidth(const MessageRow &row) {
    const int time = QFontMetrics(timeFont()).horizontalAdvance(row.timeText);
    return notSentWidth(row) + time + (row.isMe ? 4 + 14 : 0);
}

size_t signatureOf(const MessageRow &row) {
    return qHashMulti(0, row.text, row.translatedText, int(row.translation), row.hasReply, row.replyText,
                      row.dateChip, row.chipText, row.kind, row.isMe, row.timeText);
}

namespace {
// A paragraph of at most this many average characters fits on one line of the narrowest bubble.
constexpr float kShortParagraph = 8;
} // namespace

TextEstimate::TextEstimate(const QString &text) {
    const QStringView shown = QStringView(text).left(TextLayout::kMaxShownChars);
    float line = 0;
    bool joined = false;   // the character before was a zero-width joiner
    bool flagOpen = false; // the first of a flag's pair of regional indicators was counted
    const auto endParagraph = [&] {
        if (line <= kShortParagraph) {
            ++m_short;
            m_shortWidest = qMax(m_shortWidest, line);
        } else {
            m_long.append(line);
        }
        line = 0;
        joined = flagOpen = false;
    };
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, shown.at(++i));
        if (code == u'\n' || code == 0x2028 || code == 0x2029) {
            endParagraph();
            continue;
        }
        // A character joined to the one before it (after a zero-width joiner, the second of a flag's
        // pair) takes no room of its own.
        const bool afterJoiner = std::exchange(joined, code == 0x200D);
        const bool flagHalf = code >= 0x1F1E6 && code <= 0x1F1FF;
        if (flagHalf && std::exchange(flagOpen, !flagOpen))
            continue;
        if (!flagHalf)
            flagOpen = false;
        const QChar::Category category = QChar::category(code);
        if (afterJoiner || category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
            category == QChar::Other_Format || (code >= 0x1F3FB && code <= 0x1F3FF) ||
            (code >= 0xE0020 && code <= 0xE007F))
            continue; // joined into the character before it
        line += code >= 0x2E80 ? 2 : 1;
    }
    endParagraph();
}

QSize TextEstimate::size(const QFont &f, qreal lineHeight, int width, int maxLines) const {
    const qreal average = QFontMetricsF(f).averageCharWidth();
    const qreal lineWidth = qMax<qreal>(1, width);
    const auto linesOf = [&](qreal advance) { return qMax(1, int(std::ceil(advance / lineWidth))); };
    const qreal shortAdvance = m_shortWidest * average;
    int lines = m_short * linesOf(shortAdvance); // one each, but in a bubble narrower than any
    qreal widest = linesOf(shortAdvance) > 1 ? lineWidth : shortAdvance;
    for (const float paragraph : m_long) {
        if (maxLines > 0 && lines >= maxLines)
            break;
        const qreal advance = paragraph * average;
        const int wrapped = linesOf(advance);
        lines += wrapped;
        widest = qMax(widest, wrapped > 1 ? lineWidth : advance);
    }
    lines = qMax(1, lines);
    if (maxLines > 0)
        lines = qMin(lines, maxLines);
    return QSize(int(std::ceil(widest)), int(std::ceil(lines * lineHeight)));
}
} // namespace BubbleParts
