#pragma once

#include "core/utils/css_color.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;
class WrapLabel;

// Small builders the moderation pages share: plain-text labels styled by a style-sheet fragment, and the
// filled decision buttons.
namespace ModeratorUi {
// A value the service may leave out, or "-" when it is none.
QString orDash(const std::optional<QString> &value);
// A label that shows its text as plain text, styled by `style` (declarations such as "font-size: 16pt;").
QLabel *label(const QString &text, const QString &style, QWidget *parent);
// The same for a value from outside: it wraps, inside a word where it must, and never widens its row.
WrapLabel *valueLabel(const QString &text, const QString &style, QWidget *parent);
// One caption-and-value row of a review page: the caption (styled by `captionStyle`, wrapping at words) in a
// column 140 wide (see fitCaptions), the value (styled by `valueStyle`, wrapping) in the rest, 8 above and below. The
// value's accessible name reads the caption with it. The row is named `rowName`, the value `valueName`.
// A free text (an address) is shown whole, as far as a page shows free text, with the button to the rest
// past that (TextDialog::wholeText); any other value shows the start a name shows.
QWidget *reviewRow(const QString &caption, const QString &value, const QString &captionStyle,
                   const QString &valueStyle, const QString &rowName, const QString &valueName,
                   QWidget *parent, bool freeText = false);
// Widens the caption column of the review rows inside `holder` to the longest caption and a gap, when
// that is more than 140, so that no caption touches its value; the values stay aligned.
void fitCaptions(QWidget *holder);
// A button with an icon and a label, white text on `fill`, rounded corners.
QPushButton *filledButton(const QString &objectName, const QString &iconName, const QString &text,
                          const QColor &fill, int iconSize, QWidget *parent);
// Closes a review page pushed on the navigator: pops it when it is on top, else takes it out.
void closeReviewPage(QWidget *page);
} // namespace ModeratorUi
