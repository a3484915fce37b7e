/*
 * Builders the moderation pages share. label and valueLabel place the caller's style declarations
 * inside a QLabel rule that first clears background and border. reviewRow combines both into a
 * caption-and-value row, tagging the caption with the object name "reviewCaption". fitCaptions
 * later looks up those captions under a holder, so it only has an effect after the rows exist.
 * filledButton builds the coloured decision buttons, and closeReviewPage removes a pushed review
 * page from its navigator.
 */
#include "features/moderator/presentation/widgets/moderator_ui.h"

#include "core/router/navigator.h"
#include "core/utils/app_colors.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/text/text_dialog.h"
#include "core/widgets/text/wrap_label.h"

#include <QHBoxLayout>

#include <QLabel>
#include <QPushButton>

namespace ModeratorUi {

// Only an absent value becomes "-"; an empty string that is present is shown as empty.
QString orDash(const std::optional<QString> &value) {
    return value ? *value : QStringLiteral("-");
}

namespace {
constexpr int kCaptionColumn = 140;
constexpr int kCaptionGap = 12; // between the longest caption and its value
} // namespace

QLabel *label(const QString &text, const QString &style, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    // Plain text, so text from the service is never read as rich text.
    l->setTextFormat(Qt::PlainText);
    // The caller's declarations come after the transparent background and no border, so they can
    // override either.
    l->setStyleSheet(QStringLiteral("QLabel { background: transparent; border: none; ") + style +
                     QStringLiteral(" }"));
    return l;
}

WrapLabel *valueLabel(const QString &text, const QString &style, QWidget *parent) {
    auto *l = new WrapLabel(text, parent);
    l->setStyleSheet(QStringLiteral("QLabel { background: transparent; border: none; ") + style +
                     QStringLiteral(" }"));
    return l;
}

QWidget *reviewRow(const QString &caption, const QString &value, const QString &captionStyle,
                   const QString &valueStyle, const QString &rowName, const QString &valueName,
                   QWidget *parent, bool freeText) {
    auto *row = new QWidget(parent);
    row->setObjectName(rowName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(0);
    auto *key = label(caption, captionStyle, row);
    key->setObjectName(QStringLiteral("reviewCaption"));
    // Starts at 140; fitCaptions may widen it later.
    key->setFixedWidth(kCaptionColumn);
    key->setWordWrap(true); // a long caption wraps inside its column
    auto *text = valueLabel(value, valueStyle, row);
    text->setObjectName(valueName);
    text->setSelectable(true);
    // A screen reader reads the caption with the value: a label exposes no more than its name.
    text->setAccessibleName(caption + (caption.endsWith(u':') ? QStringLiteral(" ") : QStringLiteral(": ")) +
                            value);
    key->setBuddy(text);
    line->addWidget(key, 0, Qt::AlignTop);
    // With freeText the layout gets the widget TextDialog::wholeText returns around the value
    // instead of the value itself; the stretch of 1 gives it all the width the caption leaves.
    line->addWidget(freeText ? TextDialog::wholeText(text, caption) : text, 1);
    return row;
}

void fitCaptions(QWidget *holder) {
    const QList<QLabel *> captions = holder->findChildren<QLabel *>(QStringLiteral("reviewCaption"));
    int width = kCaptionColumn;
    for (QLabel *caption : captions) {
        // Polishing first makes fontMetrics reflect the style sheet's font rather than the default
        // one.
        caption->ensurePolished(); // the style sheet's font
        // A widest caption of 150 px gives 162, more than 140, so every caption becomes 162 wide;
        // the column never shrinks below 140.
        width = qMax(width, caption->fontMetrics().horizontalAdvance(caption->text()) + kCaptionGap);
    }
    for (QLabel *caption : captions)
        caption->setFixedWidth(width);
}

QPushButton *filledButton(const QString &objectName, const QString &iconName, const QString &text,
                          const QColor &fill, int iconSize, QWidget *parent) {
    auto *button = new QPushButton(AppIcons::icon(iconName, iconSize, Qt::white), text, parent);
    button->setObjectName(objectName);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setCursor(Qt::PointingHandCursor);
    // Hover lightens the fill by 15 %; a disabled button turns grey whatever its fill.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: ") + cssColor(fill) +
        QStringLiteral("; color: white; border: none; border-radius: 8px; padding: 8px 14px;"
                       " font-size: 13pt; font-weight: bold; }"
                       "QPushButton:hover { background-color: ") +
        cssColor(fill.lighter(115)) +
        QStringLiteral("; }"
                       "QPushButton:disabled { background-color: ") +
        cssColor(AppColors::whiteAt(0.12)) + QStringLiteral("; color: ") + cssColor(AppColors::whiteAt(0.38)) +
        QStringLiteral("; }"));
    return button;
}

void closeReviewPage(QWidget *page) {
    Navigator *nav = Navigator::of(page);
    // A page not under any navigator is left as it is.
    if (!nav)
        return;
    // A page that is not on top sits under other pages, so it is removed in place rather than
    // popped.
    if (nav->currentPage() == page)
        nav->pop();
    else
        nav->removePage(page);
}

} // namespace ModeratorUi
