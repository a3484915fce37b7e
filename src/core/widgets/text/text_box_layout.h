#pragma once

#include <QPlainTextDocumentLayout>

class QPlainTextEdit;
class QTextBlock;

// The layout of an editable text box of several lines (the form's multi-line field, the chat's composer).
// Qt breaks lines between words where it can (WrapAtWordBoundaryOrAnywhere), and inside a word that is
// longer than a line it measures the rest of the word again on every line: a pasted blob of 300,000
// letters costs seconds per key. So each paragraph chooses its own wrap: one whose longest run without a
// place to break fits a line keeps the box's mode, one with a longer run (a pasted blob, a long link)
// breaks anywhere, linear in its length; the other paragraphs keep breaking between words.
//
// Each paragraph keeps its longest run in its own state (QTextBlock::userState), set when a change
// touches it: a change scans only the paragraphs it touched, never the others, and a key costs its
// paragraph. The wrap is chosen when Qt lays a paragraph out, against the width it lays it out for, so
// a new width needs no scan either. The text itself is never touched: what the box returns and what is
// sent is what was typed.
class TextBoxLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    // Gives `box` a document laid out by this layout (its text, if any, is kept).
    static TextBoxLayout *install(QPlainTextEdit *box);

    // The longest run of `block` without a place to break a line, in characters.
    int longestRun(const QTextBlock &block) const;
    // Whether `block` breaks anywhere at the width laid out now (it holds a run longer than a line).
    bool breaksAnywhere(const QTextBlock &block) const;

    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    explicit TextBoxLayout(QTextDocument *document);
    // The characters of the narrowest kind a line of the box holds at the width laid out now.
    int lineChars() const;
    // Lays `block` out (through `layOut`) with the wrap its longest run asks for.
    template <class LayOut> void withWrapOf(const QTextBlock &block, LayOut &&layOut) const;

    mutable bool m_quiet = false; // the document's option is being swapped for one paragraph's layout
};
