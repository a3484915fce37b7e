#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

class QFontMetricsF;

// Where a long text from outside is cut into the pieces TextLayout shapes one by one, and what a piece
// not yet shaped is estimated to measure. Both look at the characters themselves, never at glyphs.
namespace TextCuts {

// A line break of the text's own (a newline or a line separator).
bool isLineBreak(QChar c);

// Where a piece ends near `at`: after a line break of the text's own, else at the last place between
// words, else at the last boundary between two characters as the user sees them (a letter and its
// marks, a pair of surrogates, an emoji sequence), looking back at most `reach` characters; past a
// character longer than that (a letter under hundreds of marks), after it. Only the characters around
// the cut are looked at.
int cutNear(const QString &text, int at, int reach);

// The width of `text` on one line as the font's measures suggest, without shaping it: a character that
// joins or marks another adds nothing, an ideograph or an emoji about a line's height, any other the
// font's average width. Adds the text's own line breaks to `breaks`.
qreal estimatedAdvance(QStringView text, const QFontMetricsF &metrics, int *breaks);

} // namespace TextCuts
