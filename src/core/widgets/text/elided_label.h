#pragma once

#include <QLabel>
#include <QString>

// Labels for values that come from outside (the service, the socket, other users). Such a value may hold
// a word with no place to break (an identifier, a time with microseconds, an address without spaces); a
// plain QLabel then asks for the width of that word and widens its row, its card and the page. This one
// (and WrapLabel, which wraps instead) never asks for more width than its column gives it. It shows its
// text as plain text, and a text of any length costs time in proportion to its length (TextLayout):
// copies, select-all and screen readers get the whole value.
//
// A label that shows its text on one line and cuts it with an ellipsis when it is too long; the whole
// text is then its tool tip. Its least width does not depend on the text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);
    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    bool isElided() const { return m_elided; }
    // The caption a screen reader reads before the value ("caption: value"); none by default.
    void setCaption(const QString &caption);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateElided();
    void updateName();
    QString m_full;
    QString m_caption;
    bool m_elided = false;
    mutable int m_fullWidth = -1; // the width the value asks for; -1 until measured
};
