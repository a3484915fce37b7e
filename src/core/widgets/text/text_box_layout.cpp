#include "core/widgets/text/text_box_layout.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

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

TextBoxLayout::TextBoxLayout(QTextDocument *document, QPlainTextEdit *box)
    : QPlainTextDocumentLayout(document)
    , m_box(box) {}

TextBoxLayout *TextBoxLayout::install(QPlainTextEdit *box) {
    const QString text = box->toPlainText();
    auto *document = new QTextDocument(box);
    document->setDefaultFont(box->font());
    auto *layout = new TextBoxLayout(document, box);
    document->setDocumentLayout(layout);
    box->setDocument(document);
    box->viewport()->installEventFilter(layout);
    if (!text.isEmpty())
        box->setPlainText(text);
    return layout;
}

int TextBoxLayout::lineChars() const {
    if (!m_box)
        return std::numeric_limits<int>::max();
    // Half the font's average width: a run that many characters long cannot fit a line of narrow
    // letters either.
    const qreal narrow = qMax<qreal>(1, QFontMetricsF(document()->defaultFont()).averageCharWidth() / 2);
    return int(qMax(1, m_box->viewport()->width()) / narrow) + 1;
}

bool TextBoxLayout::choose() {
    const bool anywhere = m_longest > lineChars();
    if (anywhere == m_anywhere || !m_box)
        return false;
    m_anywhere = anywhere;
    m_quiet = true;
    m_box->setWordWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_quiet = false;
    return true;
}

void TextBoxLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    if (m_quiet)
        return; // the wrap mode set by choose(): the caller lays the text out
    QTextDocument *doc = document();
    // The paragraphs the change touched get their longest run anew (kept in the paragraph's state); the
    // others keep theirs.
    const QTextBlock first = doc->findBlock(from);
    const int lastNumber = doc->findBlock(from + charsAdded).blockNumber();
    int longest = 0;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        const bool touched = block.blockNumber() >= first.blockNumber() &&
                             (lastNumber < 0 || block.blockNumber() <= lastNumber);
        if (touched || block.userState() < 0)
            block.setUserState(longestUnbroken(block.text()));
        longest = qMax(longest, block.userState());
    }
    m_longest = longest;
    if (choose()) { // every paragraph is laid out again in the new mode
        from = 0;
        charsRemoved = 0;
        charsAdded = doc->characterCount();
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

bool TextBoxLayout::eventFilter(QObject *watched, QEvent *event) {
    // A new width may hold the longest run, or no longer hold it. The box lays its text out again
    // after a change of width; the mode only has to be right before that.
    if (m_box && watched == m_box->viewport() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->oldSize().width() != resize->size().width())
            choose();
    }
    return QPlainTextDocumentLayout::eventFilter(watched, event);
}
