/*
 * Lays out an export table page by page onto a QPdfWriter with a QPainter. columnShares fixes the
 * column widths. TablePainter sets each text as a QTextLayout wrapped to its cell and draws the
 * heading, the label row and the rows from top to bottom, while m_y tracks the current height on
 * the page. A row that overflows calls newPage, which repeats the label row, and a row taller than
 * a page is split between its lines by paintTallRow. paint opens and closes the painter around a
 * single TablePainter.
 */
#include "core/services/export/pdf_table_painter.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr qreal kHeadingPt = 24;
constexpr qreal kLabelPt = 9;
constexpr qreal kCellPt = 8.5;
constexpr qreal kGapPt = 20;
constexpr qreal kPaddingPt = 3;
constexpr qreal kRulePt = 0.5625;
const QColor kRuleColor(0x75, 0x75, 0x75);

QFont documentFont(qreal pointSize, bool bold) {
    QFont font;
    // DejaVu for Latin and Cyrillic, Noto CJK for Chinese titles and labels.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // No cosmetic ligatures: a reader's tool finds "fi" in the text, not the one glyph "ﬁ" (scripts that
    // need shaping still get it).
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// A text set in lines no wider than its width, ready to be drawn (its shaped glyphs are kept).
struct SetText {
    std::shared_ptr<QTextLayout> layout;
    qreal height = 0;
};

// A line break in a text (LF, CR LF or CR) starts a new line of its cell.
QString withLineSeparators(const QString &text) {
    // A text without a line break is returned unchanged.
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString lines = text;
    // CR LF is replaced first so it becomes one separator rather than two: "a\r\nb" gives two
    // lines, not three.
    lines.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    lines.replace(u'\r', QChar::LineSeparator);
    lines.replace(u'\n', QChar::LineSeparator);
    return lines;
}

// Each line is given the full width and placed below the one before, so height ends as the sum of
// the line heights.
SetText setText(const QString &text, const QFont &font, qreal width, const QPaintDevice *device) {
    SetText set;
    set.layout = std::make_shared<QTextLayout>(withLineSeparators(text), font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    set.layout->setTextOption(option);
    // Caching keeps the shaped glyphs for the later draw, which can happen more than once for a
    // repeated text.
    set.layout->setCacheEnabled(true);
    set.layout->beginLayout();
    for (QTextLine line = set.layout->createLine(); line.isValid(); line = set.layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, set.height));
        set.height += line.height();
    }
    set.layout->endLayout();
    return set;
}

class TablePainter {
public:
    TablePainter(QPdfWriter &writer, QPainter &painter, const QString &title, const QColor &labelFill,
                 const ExportTable &table)
        : m_writer(writer)
        , m_painter(painter)
        , m_title(title)
        , m_labelFill(labelFill)
        , m_table(table)
        , m_pt(writer.resolution() / 72.0)
        , m_padding(kPaddingPt * m_pt)
        , m_pageBottom(writer.height())
        , m_cellFont(documentFont(kCellPt, false)) {
        // Each column but the last starts where the one before ended, and the last ends exactly at
        // the page width so rounding leaves no gap. Example: width 1000 with six columns gives
        // left edges 0, 70, 400, 560, 660 and 800, and a last width of 200.
        const int columns = int(table.labels.size());
        const QList<qreal> shares = PdfTablePainter::columnShares(columns);
        const qreal width = writer.width();
        qreal x = 0;
        for (int c = 0; c < columns; ++c) {
            m_left.push_back(x);
            x = c + 1 == columns ? width : x + width * shares.value(c);
            m_width.push_back(x - m_left.back());
        }
        // The rule width is converted from points to device pixels.
        m_rule = QPen(kRuleColor, kRulePt * m_pt);
        m_rule.setJoinStyle(Qt::MiterJoin);
        countRepeats();
    }

    void paint() {
        const SetText heading = setText(m_title, documentFont(kHeadingPt, true), m_writer.width(), &m_writer);
        m_painter.setPen(Qt::black);
        heading.layout->draw(&m_painter, QPointF(0, 0));
        // Rows start below the heading plus a 20-point gap, both measured in device pixels.
        m_y = heading.height + kGapPt * m_pt;

        const QFont labelFont = documentFont(kLabelPt, true);
        for (qsizetype c = 0; c < m_table.labels.size(); ++c)
            m_labels.push_back(setText(m_table.labels.at(c), labelFont, textWidth(int(c)), &m_writer));
        paintLabelRow();

        // This vector is reused for every row. Slot c gets row.value(c), so a short row gives
        // empty cells and cells beyond the labels are not drawn.
        std::vector<SetText> cells(m_left.size());
        for (const QStringList &row : m_table.rows) {
            qreal height = 0;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                cells[c] = cellText(int(c), row.value(qsizetype(c)));
                height = std::max(height, cells[c].height);
            }
            // The row's height is its tallest cell plus padding above and below.
            height += 2 * m_padding;
            if (m_y + height <= m_pageBottom) {
                paintRow(cells, height, false);
            } else if (height <= m_pageBottom - m_labelHeight) {
                newPage();
                paintRow(cells, height, false);
            } else {
                paintTallRow(cells); // begins here: it would not fit on a page of its own either
            }
        }
    }

private:
    qreal textWidth(int column) const {
        // Never below 1, so a column narrower than its padding still gets a positive line width.
        return std::max<qreal>(1, m_width[std::size_t(column)] - 2 * m_padding);
    }

    // Notes which texts of each column occur more than once: those are set once and drawn from the
    // same layout everywhere.
    void countRepeats() {
        m_repeated.resize(m_left.size());
        std::vector<QHash<QString, int>> seen(m_left.size());
        for (const QStringList &row : m_table.rows) {
            for (std::size_t c = 0; c < m_left.size(); ++c) {
                // A text seen a second time gets an empty placeholder, which cellText fills on
                // first use. Example: a status that appears in 40 rows is set once rather than 40
                // times.
                int &count = seen[c][row.value(qsizetype(c))];
                if (++count == 2)
                    m_repeated[c].insert(row.value(qsizetype(c)), SetText());
            }
        }
    }

    SetText cellText(int column, const QString &text) {
        auto &repeated = m_repeated[std::size_t(column)];
        const auto found = repeated.find(text);
        if (found == repeated.end())
            return setText(text, m_cellFont, textWidth(column), &m_writer);
        // A placeholder without a layout is set now; later calls return copies that share this
        // same layout.
        if (!found->layout)
            *found = setText(text, m_cellFont, textWidth(column), &m_writer);
        return *found;
    }

    void paintRules(qreal height) {
        std::vector<QRectF> rects;
        rects.reserve(m_left.size());
        for (std::size_t c = 0; c < m_left.size(); ++c)
            rects.emplace_back(m_left[c], m_y, m_width[c], height);
        m_painter.setPen(m_rule);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRects(rects.data(), int(rects.size()));
    }

    void paintLabelRow() {
        qreal height = 0;
        for (const SetText &label : m_labels)
            height = std::max(height, label.height);
        height += 2 * m_padding;
        // With no columns the fill is skipped, which leaves just the heading.
        if (!m_left.empty())
            m_painter.fillRect(QRectF(0, m_y, m_writer.width(), height), m_labelFill);
        paintRow(m_labels, height, true);
        // Recorded for the test of whether a row fits on a fresh page, and for paintTallRow's
        // check of whether the page holds only labels.
        m_labelHeight = height;
        m_bodyTop = m_y;
    }

    void paintRow(const std::vector<SetText> &cells, qreal height, bool labels) {
        paintRules(height);
        m_painter.setPen(labels ? QColor(Qt::white) : QColor(Qt::black));
        for (std::size_t c = 0; c < cells.size(); ++c)
            cells[c].layout->draw(&m_painter, QPointF(m_left[c] + m_padding, m_y + m_padding));
        m_y += height;
    }

    // A row taller than the room below the label row: as many whole lines of every cell as fit on this
    // page, the rest on the next pages.
    void paintTallRow(const std::vector<SetText> &cells) {
        std::vector<int> next(cells.size(), 0); // each cell's first line not yet drawn
        qreal done = 0;                         // how much of the row's text height is drawn
        qreal firstLines = 0;
        for (const SetText &cell : cells) {
            if (cell.layout->lineCount() > 0)
                firstLines = std::max(firstLines, cell.layout->lineAt(0).height());
        }
        // If not even the first lines fit, the row starts on a new page, unless this page holds
        // nothing below its labels; in that case another page would give no more room.
        if (m_y + firstLines + 2 * m_padding > m_pageBottom && m_y > m_bodyTop)
            newPage();
        while (true) {
            const qreal room = m_pageBottom - m_y - 2 * m_padding;
            // upTo is measured in the row's own coordinates, where done is the part already drawn
            // on earlier pages.
            qreal upTo = done + room;
            qreal resume = std::numeric_limits<qreal>::max();
            // At least one line goes on every page, however little room there is.
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (next[c] < cells[c].layout->lineCount()) {
                    const QTextLine line = cells[c].layout->lineAt(next[c]);
                    upTo = std::max(upTo, line.y() + line.height());
                }
            }
            qreal drawn = 0;
            m_painter.setPen(Qt::black);
            for (std::size_t c = 0; c < cells.size(); ++c) {
                QTextLayout &layout = *cells[c].layout;
                for (; next[c] < layout.lineCount(); ++next[c]) {
                    const QTextLine line = layout.lineAt(next[c]);
                    if (line.y() + line.height() > upTo) {
                        resume = std::min(resume, line.y());
                        break;
                    }
                    // Subtracting done lifts the row so the first undrawn lines sit just below the
                    // top padding.
                    line.draw(&m_painter, QPointF(m_left[c] + m_padding, m_y + m_padding - done));
                    drawn = std::max(drawn, line.y() + line.height() - done);
                }
            }
            const bool finished = resume == std::numeric_limits<qreal>::max();
            // An unfinished slice is drawn down to the page bottom so its rules reach it; the last
            // slice is only as tall as its lines.
            const qreal height = (finished ? drawn : std::max(drawn, room)) + 2 * m_padding;
            paintRules(height);
            m_y += height;
            if (finished)
                return;
            done = resume;
            newPage();
        }
    }

    void newPage() {
        if (!m_writer.newPage())
            throw std::runtime_error("the PDF writer could not start a new page");
        // The new page starts at its top, with the label row repeated before any row.
        m_y = 0;
        paintLabelRow();
    }

    QPdfWriter &m_writer;
    QPainter &m_painter;
    const QString &m_title;
    const QColor m_labelFill;
    const ExportTable &m_table;
    const qreal m_pt;      // device pixels per point
    const qreal m_padding; // between a cell's rule and its text
    const qreal m_pageBottom;
    const QFont m_cellFont;
    QPen m_rule;
    std::vector<qreal> m_left;
    std::vector<qreal> m_width;
    std::vector<SetText> m_labels;
    std::vector<QHash<QString, SetText>> m_repeated; // by column
    qreal m_y = 0;
    qreal m_bodyTop = 0;     // below the label row of the current page
    qreal m_labelHeight = 0; // of the label row
};

} // namespace

namespace PdfTablePainter {

QList<qreal> columnShares(int columns) {
    QList<qreal> weights;
    // Both fixed weight sets sum to 100, so each weight is a percentage; in a six-column table the
    // second column gets 0.33 of the width.
    if (columns == 6)
        weights = {7, 33, 16, 10, 14, 20};
    else if (columns == 8)
        weights = {5, 15, 9, 9, 11, 12, 21, 18};
    else
        weights = QList<qreal>(columns, 1);
    qreal total = 0;
    for (qreal w : weights)
        total += w;
    for (qreal &w : weights)
        w /= total;
    return weights;
}

void paint(QPdfWriter &writer, const QString &title, const QColor &labelFill, const ExportTable &table) {
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("the PDF writer could not be painted on");
    // The painter must end only after the painting is done, because end() finishes the document; a
    // failure there means the document failed.
    TablePainter(writer, painter, title, labelFill, table).paint();
    if (!painter.end())
        throw std::runtime_error("the PDF writer could not finish the document");
}

} // namespace PdfTablePainter
