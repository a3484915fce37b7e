/*
 * Draws the open conversation's header and its typing mark. TypingIndicator paints the word and
 * three dots itself: while it is shown, a 40 ms timer asks for repaints and a clock restarted at
 * each showing gives the phase of the 1.2 s cycle. ChatAppBar puts the title, the typing mark and
 * the language label in one column beside the translate and end buttons. It passes the buttons'
 * clicks on as its own signals and leaves every choice of what is visible to setState.
 */
#include "features/chat/presentation/widgets/chat_app_bar.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/widgets/media/media_icons.h"
#include "core/widgets/text/elided_label.h"
#include "i18n/translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The fonts are built afresh on each call, so sizeHint and paintEvent measure with the same fonts.
QFont typingFont() {
    QFont font;
    font.setPointSize(12);
    font.setItalic(true);
    return font;
}
QFont dotFont() {
    QFont font;
    font.setPointSize(14);
    font.setBold(true);
    return font;
}

QToolButton *headerButton(const QString &icon, const QColor &color, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setIcon(MediaIcons::icon(icon, 22, color));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; padding: 8px; }"
                       "QToolButton:hover { background: ") +
        cssColor(AppColors::whiteAt(0.08)) + QStringLiteral("; border-radius: 18px; }"));
    return button;
}
} // namespace

TypingIndicator::TypingIndicator(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("typingIndicator"));
    setAccessibleName(t().chat.typing);
    // A repaint every 40 ms is 25 a second, 30 frames for each 1200 ms cycle.
    m_tick.setInterval(40);
    // qOverload picks update() without arguments, the only one a timeout can call.
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // The size is fixed, so the width always comes from sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double TypingIndicator::dotOpacity(double t, int i) {
    // Each dot's phase is a third of a cycle after the one before. The triangle `b` rises from 0
    // to 1 over the first half and falls back over the second, so the opacity runs from 0.5 to 1.
    // Example: t = 0.5 and i = 1 give p = 0.83, b = 0.34 and an opacity of 0.67.
    const double p = std::fmod(t + 0.33 * i, 1.0);
    const double b = p < 0.5 ? 2 * p : 2 * (1 - p);
    return 0.5 + 0.5 * b;
}

QSize TypingIndicator::sizeHint() const {
    const int text = QFontMetrics(typingFont()).horizontalAdvance(t().chat.typing);
    // Each dot takes one pixel of gap plus its own advance, which matches the steps in paintEvent.
    const int dots = 3 * (1 + QFontMetrics(dotFont()).horizontalAdvance(QLatin1Char('.')));
    // The word, a 2-pixel gap, the three dots and 2 pixels to spare.
    return QSize(text + 2 + dots + 2,
                 qMax(QFontMetrics(typingFont()).height(), QFontMetrics(dotFont()).height()));
}

void TypingIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Before the first showing the clock is invalid and the phase is 0. Example: 1500 ms elapsed
    // gives 300 / 1200 = 0.25.
    const double t = m_clock.isValid() ? double(m_clock.elapsed() % kCycleMs) / kCycleMs : 0.0;
    painter.setFont(typingFont());
    painter.setPen(AppColors::selectionTeal);
    // The `::` reaches the global t(), which the local phase `t` hides here.
    const QString word = ::t().chat.typing;
    const QFontMetrics metrics(typingFont());
    // This baseline centres the text's ascent and descent in the widget's height.
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(0, baseline, word);
    int x = metrics.horizontalAdvance(word) + 2;
    painter.setFont(dotFont());
    const int dotWidth = QFontMetrics(dotFont()).horizontalAdvance(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        x += 1;
        painter.setPen(colorAt(AppColors::selectionTeal, dotOpacity(t, i)));
        painter.drawText(x, baseline, QStringLiteral("."));
        x += dotWidth;
    }
}

void TypingIndicator::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_clock.start(); // each showing starts the cycle afresh
    m_tick.start();
}

void TypingIndicator::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Hidden, the mark stops repainting; the clock starts over at the next showing.
    m_tick.stop();
}

ChatAppBar::ChatAppBar(QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(t().chat.chatTitle, this))
    , m_typing(new TypingIndicator(this))
    , m_translation(new ElidedLabel(QString(), this))
    , m_translate(headerButton(QStringLiteral("translate"), AppColors::whiteAt(0.54),
                               t().chat.translateChatFull, this))
    , m_close(headerButton(QStringLiteral("close"), Qt::white, t().chat.close, this)) {
    setObjectName(QStringLiteral("chatAppBar"));
    // The height is fixed, which is why the language label must stay on one line.
    setFixedHeight(60);
    setStyleSheet(
        QStringLiteral("#chatAppBar { background: transparent; border: none; border-bottom: 1px solid ") +
        cssColor(AppColors::whiteAt(0.1)) + QStringLiteral("; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 12, 0);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addStretch();
    m_title->setObjectName(QStringLiteral("chatTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(
        QStringLiteral("color: white; font-size: 18pt; font-weight: 700; background: transparent;"));
    column->addWidget(m_title);
    // Aligned, so that the indicator's fixed width does not narrow the column (which would centre it).
    column->addWidget(m_typing, 0, Qt::AlignLeft);
    // One line in the header's 60: a long language name ends in an ellipsis.
    m_translation->setObjectName(QStringLiteral("chatTranslationLabel"));
    m_translation->setStyleSheet(
        QStringLiteral("color: ") + AppColors::selectionTeal.name() +
        QStringLiteral("; font-size: 12pt; font-weight: 500; background: transparent;"));
    column->addWidget(m_translation);
    column->addStretch();
    row->addLayout(column, 1);
    m_translate->setObjectName(QStringLiteral("chatTranslateButton"));
    m_close->setObjectName(QStringLiteral("chatCloseTranslation"));
    row->addWidget(m_translate);
    row->addWidget(m_close);
    connect(m_translate, &QToolButton::clicked, this, &ChatAppBar::translateRequested);
    connect(m_close, &QToolButton::clicked, this, &ChatAppBar::closeTranslationRequested);
    // The initial state has no translation and no typing, so only the title and the translate
    // button show.
    setState(false, QString(), false);
}

void ChatAppBar::setState(bool isGlobalTranslation, const QString &targetLangName, bool isTyping) {
    m_typing->setVisible(isTyping);
    // The label's text is set even when the label stays hidden, so it is already current when it
    // appears.
    m_translation->setFullText(t().chat.translationTitle(targetLangName));
    // Typing hides the language, even while the whole chat is translated.
    m_translation->setVisible(!isTyping && isGlobalTranslation);
    // Exactly one of the two buttons shows: translate when the chat is not translated, end
    // otherwise.
    m_translate->setVisible(!isGlobalTranslation);
    m_close->setVisible(isGlobalTranslation);
}
