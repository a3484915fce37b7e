#include "core/widgets/text/elided_label.h"

#include "core/widgets/text/text_layout.h"

#include <QEvent>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
    , m_full(text) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    updateName();
    updateElided();
}

void ElidedLabel::setFullText(const QString &text) {
    m_full = text;
    m_fullWidth = -1;
    updateName();
    updateElided();
    updateGeometry();
}

void ElidedLabel::setCaption(const QString &caption) {
    m_caption = caption;
    updateName();
}

QSize ElidedLabel::sizeHint() const {
    // The width of what a line can show at most of the value, measured once per value and font.
    if (m_fullWidth < 0)
        m_fullWidth = fontMetrics().horizontalAdvance(TextLayout::shownText(m_full)) + 1;
    const int extra = width() - contentsRect().width() + 2 * margin();
    return {m_fullWidth + extra, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    updateElided();
}

void ElidedLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_fullWidth = -1;
        updateElided();
    }
}

void ElidedLabel::updateElided() {
    const int room = contentsRect().width() - 2 * margin();
    const int available = width() > 0 ? room : 100000;
    // One line: a line break of the value shows as a blank. Only what the width can show is measured.
    bool cut = false;
    setText(TextLayout::elided(m_full, font(), available, &cut));
    m_elided = cut;
    setToolTip(m_elided ? TextLayout::tip(m_full) : QString());
}

void ElidedLabel::updateName() {
    setAccessibleName(m_caption.isEmpty() ? m_full : m_caption + QStringLiteral(": ") + m_full);
}
