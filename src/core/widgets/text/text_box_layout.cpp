#include "core/widgets/text/text_box_layout.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextOption>

#include <limits>

namespace {

// The longest stretch of `text` without a place to break a line between its ends, in characters.
int longestUnbroken(const QString &text) {
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype last = 0;
    qsizetype longest = 0;
    for (qsizetype at = lines.toNextBoundary(); at > 0; at = lines.toNextBoundary()) {
        longest = qMax(longest, at - last);
        last = at;
    }
    return int(qMax(longest, text.size() - last));
}

} // namespace

TextBoxLayout::TextBoxLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document) {}

TextBoxLayout *TextBoxLayout::install(QPlainTextEdit *box) {
    const QString text = box->toPlainText();
    auto *document = new QTextDocument(box);
    document->setDefaultFont(box->font());
    auto *layout = new TextBoxLayout(document);
    document->setDocumentLayout(layout);
    box->setDocument(document);
    if (!text.isEmpty())
        box->setPlainText(text);
    return layout;
}

int TextBoxLayout::lineChars() const {
    // The width Qt lays the paragraphs out for (the frame is as wide as that while lines fit it).
    const qreal laidOut = frameBoundingRect(nullptr).width();
    if (laidOut <= 0) // not laid out for a width yet: lines as long as the paragraph
        return std::numeric_limits<int>::max();
    const QTextDocument *doc = document();
    const qreal width = laidOut - 2 * doc->documentMargin();
    // Half the font's average width: a run that many characters long cannot fit a line of narrow
    // letters either.
    const qreal narrow = qMax<qreal>(1, QFontMetricsF(doc->defaultFont()).averageCharWidth() / 2);
    return int(qMax<qreal>(1, width) / narrow) + 1;
}

int TextBoxLayout::longestRun(const QTextBlock &block) const {
    if (!block.isValid())
        return 0;
    if (block.userState() < 0) // a paragraph no change has reached yet: scanned once, then kept
        QTextBlock(block).setUserState(longestUnbroken(block.text()));
    return block.userState();
}

bool TextBoxLayout::breaksAnywhere(const QTextBlock &block) const {
    return longestRun(block) > lineChars();
}

template <class LayOut> void TextBoxLayout::withWrapOf(const QTextBlock &block, LayOut &&layOut) const {
    // Qt lays each paragraph out with the document's option: for a paragraph that breaks anywhere the
    // option is swapped for its layout alone, quietly (Qt would take the swap for a change of every
    // paragraph), and given back at once.
    QTextDocument *doc = document();
    const QTextOption kept = doc->defaultTextOption();
    if (kept.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere || !breaksAnywhere(block)) {
        layOut();
        return;
    }
    QTextOption anywhere = kept;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    m_quiet = true;
    doc->setDefaultTextOption(anywhere);
    m_quiet = false;
    layOut();
    m_quiet = true;
    doc->setDefaultTextOption(kept);
    m_quiet = false;
}

QRectF TextBoxLayout::blockBoundingRect(const QTextBlock &block) const {
    if (!block.isValid() || block.layout()->lineCount() > 0) // laid out already
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    QRectF rect;
    withWrapOf(block, [&] { rect = QPlainTextDocumentLayout::blockBoundingRect(block); });
    return rect;
}

void TextBoxLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    if (m_quiet)
        return; // one paragraph's option swap: nothing changed
    QTextDocument *doc = document();
    // The paragraphs the change touched get their longest run anew; the others keep theirs.
    const int end = from + charsAdded;
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= end;
         block = block.next())
        block.setUserState(longestUnbroken(block.text()));
    // Qt lays out again at once a change inside one paragraph; the others it lays out when they show.
    withWrapOf(doc->findBlock(from),
               [&] { QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded); });
}
