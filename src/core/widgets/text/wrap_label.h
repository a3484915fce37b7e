#pragma once

#include "core/widgets/text/text_layout.h"

#include <QLabel>
#include <QString>

// Labels for values that come from outside (the service, the socket, other users). Such a value may hold
// a word with no place to break (an identifier, a time with microseconds, an address without spaces); a
// plain QLabel then asks for the width of that word and widens its row, its card and the page. This one
// (and ElidedLabel, which keeps to one line) never asks for more width than its column gives it. It shows
// its text as plain text, and a text of any length costs time in proportion to its length (TextLayout): a
// long one shows its start and an ellipsis, while copies, select-all and screen readers get the whole
// value.
//
// A label that wraps its text on as many lines as it needs, at word boundaries where it can and inside
// a word where it must. Its least width does not depend on the text, and its height follows its width.
// A long text is shaped only where it shows: inside a scroll area, the part of the label in the
// viewport and a margin around it. Heights of the rest are estimated; as they are corrected, the
// scroll area is moved with them so that the lines the user reads stay where they are.
class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString &text = QString(), QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // At most this many lines (0: no limit); a text that needs more ends its last line in an ellipsis
    // and is then the label's tool tip. For values in boxes of a fixed height.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }

    // At most this many characters are laid out (TextLayout::kMaxShownChars unless set; 0: the whole
    // text); a longer text shows its start and an ellipsis.
    void setMaxShownChars(qsizetype chars);
    // Whether the text is longer than what is laid out of it.
    bool isCapped() const { return textLayout().isCapped(); }

    // The widest the label asks to be before its column is known, in average characters (80 unless set);
    // a shorter text asks for its own width. A value beside another in a row takes a small one.
    void setPreferredChars(int chars);

    // The lines the text takes at the label's present width (tests and checks).
    int lineCount() const;
    // Whether the last shown line is cut with an ellipsis.
    bool isElided() const;

    // Lets the user select the text with the mouse and copy it: the copy and select-all keys while the
    // label has the focus, and a context menu with the toolkit's own texts. Off unless set; for labels
    // without a limit of lines.
    void setSelectable(bool selectable);
    QString selectedText() const;

    // For a view that shows a label taller than any widget may be as a slice of it: the label is as
    // high as the slice, and shows its text from `top` (pixels from its top as a whole) on, top-aligned.
    // Its heightForWidth() stays the height of the whole.
    void setViewTop(qreal top);
    qreal viewTop() const { return m_viewTop; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The layout of the label's text in its font and options; laid out again only when one of them or
    // the width changes.
    const TextLayout &textLayout() const;
    // Where the text is painted: its box, and the top left of its first line.
    QRectF textBox() const;
    QPointF placed() const;
    int positionAt(const QPointF &point) const;
    void select(int anchor, int cursor);
    void copySelection() const;
    int extraWidth() const;
    int extraHeight() const;
    void updateTip();
    void applyShift();
    void shapeAhead();

    int m_maxLines = 0;
    int m_preferredChars = 80;
    bool m_selectable = false;
    int m_anchor = 0; // the selection: from the anchor to the cursor, in either order
    int m_cursor = 0;
    qreal m_viewTop = -1;     // -1: the label shows its whole text
    qreal m_pendingShift = 0; // how far what the user reads moved and the scroll area has still to follow
    bool m_shiftQueued = false;
    bool m_aheadQueued = false;
    qreal m_shownTop = 0; // the part of the text last shown, in the text's coordinates
    qreal m_shownBottom = 0;
    mutable TextLayout m_layout;
    mutable int m_oneLine = -1; // the text's width on one line, for m_oneLineText in m_oneLineFont
    mutable QString m_oneLineText;
    mutable QFont m_oneLineFont;
};
