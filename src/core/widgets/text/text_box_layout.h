#pragma once

#include <QPlainTextDocumentLayout>
#include <QPointer>

class QPlainTextEdit;

// The layout of an editable text box of several lines (the form's multi-line field, the chat's composer).
// Qt breaks lines between words where it can (WrapAtWordBoundaryOrAnywhere), and inside a word that is
// longer than a line it measures the rest of the word again on every line: a pasted blob of 300,000
// letters costs seconds per key. This layout keeps that wrap mode while every run without a place to
// break fits a line, and breaks anywhere (linear in the text's length) while the text holds a longer
// run. The decision is one linear scan of the changed paragraphs per change, made before the change is
// laid out, and made again when the box's width changes. The text itself is never touched: what the box
// returns and what is sent is what was typed.
class TextBoxLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    // Gives `box` a document laid out by this layout (its text, if any, is kept).
    static TextBoxLayout *install(QPlainTextEdit *box);

    // Whether the box breaks anywhere now (it holds a run longer than a line).
    bool breaksAnywhere() const { return m_anywhere; }
    // The longest run without a place to break, in characters, as of the last change.
    int longestRun() const { return m_longest; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TextBoxLayout(QTextDocument *document, QPlainTextEdit *box);
    // The characters of the narrowest kind a line of the box holds.
    int lineChars() const;
    // Sets the wrap mode for the longest run; true when it changed.
    bool choose();

    QPointer<QPlainTextEdit> m_box;
    bool m_anywhere = false;
    bool m_quiet = false; // the wrap mode is being set: the change that follows lays the text out
    int m_longest = 0;
};
