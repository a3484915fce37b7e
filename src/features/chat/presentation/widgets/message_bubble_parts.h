#pragma once

#include "features/chat/presentation/widgets/message_row.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>
#include <cstddef>

// The measures, fonts and shapes of the chat's bubbles, shared by their painting and their sizing.
namespace BubbleParts {
inline constexpr int kSide = 20; // space around the list
inline constexpr int kPadX = 12; // inside a text bubble
inline constexpr int kPadY = 8;
inline constexpr int kBelow = 8;    // under a bubble
inline constexpr int kChipGap = 12; // above and below a date chip
inline constexpr int kQuotePad = 6;

// A font of the bubbles at `points`.
QFont font(int points, int weight = QFont::Normal, bool italic = false);
const QFont &textFont();
const QFont &translatedFont();
const QFont &originalFont();
const QFont &markFont();
const QFont &quoteFont();
const QFont &timeFont();
const QFont &chipFont();

// The font's size in pixels, which line heights are multiples of.
qreal emPixels(const QFont &f);
// The time row of a text bubble (as high as the status mark at least), the time chip on a medium and
// the date chip.
int footerHeight();
int mediaChipHeight();
int chipHeight();
// The height of a line of the font at `lineFactor` times its size.
qreal lineHeight(const QFont &f, qreal lineFactor);
QSize ceiled(const QSizeF &size);

QPainterPath bubblePath(const QRectF &r, bool mine);
// The status mark's icon name, and its colour through `color`.
QString statusIcon(const QString &status, QColor *color);
// Before the time of a message that never reached the service.
int notSentWidth(const MessageRow &row);
int footerWidth(const MessageRow &row);
// What a row's measured size depends on.
size_t signatureOf(const MessageRow &row);

// The room a text may take, from its characters alone (nothing is shaped), read once per text and then
// had for any width and font at the cost of its long paragraphs: each character at the font's average
// width, a wide one (emoji, CJK) at twice that, the marks and joiners of a sequence at none; a line break
// starts a paragraph, and a paragraph wraps where it fills a line.
class TextEstimate {
public:
    TextEstimate() = default;
    explicit TextEstimate(const QString &text);
    // The size in lines of `width` in font `f`, at most `maxLines` of them (0: no limit).
    QSize size(const QFont &f, qreal lineHeight, int width, int maxLines = 0) const;

private:
    // Paragraphs in average characters: the short ones (which a bubble never wraps) only counted, so a
    // text of many lines keeps little.
    QList<float> m_long;
    int m_short = 0;
    float m_shortWidest = 0;
};
} // namespace BubbleParts
