// The layout of outside text: lines break as the toolkit breaks them (between words where they can,
// inside a word only where it is longer than the line), a long text is laid out only as far as the cap
// and shows its start and an ellipsis, positions stay positions in the whole text, and a layout is made
// once per width.

#include "core/widgets/text/text_layout.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

namespace {

// Where each line starts when the toolkit itself lays the text out, breaking inside a word where it
// must (fine for short texts, whose cost does not matter).
QList<int> toolkitLineStarts(const QString &text, const QFont &font, qreal width) {
    QString shown = text;
    shown.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    return starts;
}

// Where each line starts in `layout`, found by hit tests at the start of each line.
QList<int> lineStarts(const TextLayout &layout, qreal width) {
    QList<int> starts;
    const int lines = layout.lineCount(width);
    const qreal height = layout.size(width).height() / lines;
    for (int i = 0; i < lines; ++i)
        starts << layout.positionAt(QPointF(0, height * i + height / 2), width);
    return starts;
}

QFont bodyFont() {
    QFont font;
    font.setPointSize(14);
    return font;
}

} // namespace

class TestTextLayout : public QObject {
    Q_OBJECT

private slots:
    void linesBreakWhereTheToolkitBreaksThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("words") << QStringLiteral("Assalomu alaykum, mahsulot hali bormi? Narxi qancha bo'ladi?")
                               << 160;
        QTest::newRow("a long word after a short one")
            << QStringLiteral("Tel: ") + QString(300, u'7') + QStringLiteral(" ok") << 200;
        QTest::newRow("words after a long word")
            << QStringLiteral("https://example.uz/") + QString(150, u'x') + QStringLiteral(" bu havola emas")
            << 300;
        QTest::newRow("line breaks") << QStringLiteral("Salom\nqalaysiz?\n\nHa, bor") << 400;
        QTest::newRow("blanks in a row") << QStringLiteral("a     b      c") + QString(80, u'd') << 120;
        QTest::newRow("Chinese") << QStringLiteral("你好，这个产品还有吗？价格是多少？我们想买一百个。") << 150;
        QTest::newRow("emoji without blanks") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(60) << 200;
        QTest::newRow("a line of its own width") << QString(40, u'm') << 1;
    }
    void linesBreakWhereTheToolkitBreaksThem() {
        QFETCH(QString, text);
        QFETCH(int, width);
        TextLayout layout;
        layout.setText(text);
        layout.setFont(bodyFont());
        QCOMPARE(lineStarts(layout, width), toolkitLineStarts(text, bodyFont(), width));
        // Every line keeps inside the width (but a single character wider than it).
        if (width > 40)
            QVERIFY(layout.size(width).width() <= width);
    }

    void aLongTextShowsItsStartAndKeepsTheWholeValue_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("blanks");
        QTest::newRow("1,000,000 letters") << 1000000 << false;
        QTest::newRow("1,000,000 with blanks") << 1000000 << true;
        QTest::newRow("just the cap") << int(TextLayout::kMaxShownChars) << false;
    }
    void aLongTextShowsItsStartAndKeepsTheWholeValue() {
        QFETCH(int, length);
        QFETCH(bool, blanks);
        QString text(length, u'a');
        if (blanks)
            for (int i = 9; i < length; i += 10)
                text[i] = u' ';
        TextLayout layout;
        layout.setText(text);
        layout.setFont(bodyFont());
        const bool capped = length > TextLayout::kMaxShownChars;
        QCOMPARE(layout.isCapped(), capped);
        QCOMPARE(layout.isElided(200), capped);
        QCOMPARE(layout.text().size(), qsizetype(length)); // the whole value stays

        // It is laid out as its start and an ellipsis would be.
        TextLayout start;
        start.setText(TextLayout::shownText(text));
        start.setFont(bodyFont());
        QCOMPARE(layout.size(200), start.size(200));
        QCOMPARE(layout.lineCount(200), start.lineCount(200));

        // A hit past the end is the end of the whole value; a hit at the start is its start.
        const QSizeF size = layout.size(200);
        QCOMPARE(layout.positionAt(QPointF(size.width() + 50, size.height() + 50), 200), length);
        QCOMPARE(layout.positionAt(QPointF(0, 1), 200), 0);
        QImage image(220, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setPen(Qt::white);
        layout.draw(&painter, QPointF(10, 0), 200, {0, length, Qt::blue, Qt::white}, QRectF(0, 0, 220, 400));
    }

    void cutsFallBetweenCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("a pair of surrogates at the cut")
            << QString(9, u'a') + face + QStringLiteral("bc") << QString(9, u'a') + QChar(0x2026);
        QTest::newRow("a mark after the cut")
            << QStringLiteral("abcdefghi") + QStringLiteral("e\u0301xyz") << QStringLiteral("abcdefghi\u2026");
        QTest::newRow("short enough") << QStringLiteral("abcdefghij") << QStringLiteral("abcdefghij");
        QTest::newRow("one character longer") << QStringLiteral("abcdefghijk")
                                              << QStringLiteral("abcdefghij\u2026");
    }
    void cutsFallBetweenCharacters() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TextLayout::shownText(text, 10), shown);
    }

    void linesPastTheLimitEndInAnEllipsis() {
        TextLayout layout;
        layout.setText(QStringLiteral("Qulupnay ") + QString(400, u'q'));
        layout.setFont(bodyFont());
        layout.setMaxLines(2);
        layout.setLineHeight(30);
        QCOMPARE(layout.lineCount(150), 2);
        QVERIFY(layout.isElided(150));
        QCOMPARE(layout.size(150).height(), 60.0);
        QVERIFY(layout.size(150).width() <= 150);
        layout.setMaxLines(0);
        QVERIFY(!layout.isElided(150));
        QVERIFY(layout.lineCount(150) > 2);
    }

    // Sizes, paints and hit tests at a width reuse its layout; a few other widths' sizes are kept, so
    // a layout that asks for several heights does not make it again and again.
    void aLayoutIsMadeOncePerWidth() {
        TextLayout layout;
        layout.setText(QString(20000, u'x'));
        layout.setFont(bodyFont());
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        for (int i = 0; i < 5; ++i) {
            layout.size(200);
            layout.draw(&painter, QPointF(), 200);
            layout.positionAt(QPointF(10, 10 * i), 200);
        }
        QCOMPARE(layout.layoutCount(), 1);
        layout.size(300);
        layout.size(400);
        const int made = layout.layoutCount();
        for (int i = 0; i < 5; ++i) {
            layout.size(300);
            layout.size(400);
            layout.draw(&painter, QPointF(), 200);
        }
        QCOMPARE(layout.layoutCount(), made + 1); // the paint's width laid out once more, and kept
        // A change of the text, the font or an option lays it out again.
        layout.setFont(QFont());
        layout.size(200);
        QCOMPARE(layout.layoutCount(), made + 2);
    }

    // A long text is shaped where it shows, whatever its length: its size is estimated until then, a
    // view shapes the pieces it shows and a margin, and a new width breaks their lines again from the
    // glyphs they keep instead of shaping them again.
    void aLongTextIsShapedWhereItShowsAndOnceForEveryWidth() {
        QString text;
        for (int i = 0; text.size() < 1000000; ++i)
            text += QStringLiteral("Assalomu alaykum, mahsulot hali bormi? Narxi qancha bo'ladi?\n");
        TextLayout layout;
        layout.setText(text);
        layout.setFont(bodyFont());
        layout.setMaxShownChars(0);
        QVERIFY(layout.pieceCount() > 900);
        const qreal height = layout.size(400).height();
        QVERIFY(height > 100000);
        QVERIFY(layout.isEstimated(400));
        QCOMPARE(layout.shapeCount(), 0);

        const qreal top = height / 2;
        const qreal moved = layout.prepareView(400, top, top + 600);
        const int shaped = layout.shapeCount();
        QVERIFY2(shaped > 0 && shaped < 20, qPrintable(QString::number(shaped)));
        // What showed at `top` is now at top + moved: the same text under the view's top.
        QVERIFY(qAbs(moved) < height / 10);
        QImage image(400, 600, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        layout.draw(&painter, QPointF(0, -(top + moved)), 400, {}, QRectF(0, 0, 400, 600));
        QCOMPARE(layout.shapeCount(), shaped); // the paint shapes nothing more

        const int laid = layout.layoutCount();
        layout.prepareView(300, top + moved, top + moved + 600);
        layout.draw(&painter, QPointF(0, -(top + moved)), 300, {}, QRectF(0, 0, 300, 600));
        QVERIFY(layout.layoutCount() > laid);
        QVERIFY2(layout.shapeCount() <= shaped + 4, qPrintable(QString::number(layout.shapeCount())));
        // A hit inside is a position in the whole text.
        const int at = layout.positionAt(QPointF(10, top + moved + 300), 300);
        QVERIFY(at > 100000 && at < 900000);
    }

    // One line cut to its width from as much of the text as it can show: the same as cutting the whole
    // text, and a line break shows as a blank.
    void elidingReadsOnlyWhatTheWidthShows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("fits") << QStringLiteral("Zarafshon Agro MChJ") << 400;
        QTest::newRow("words") << QStringLiteral("Zarafshon Agro MChJ qishloq xo'jaligi mahsulotlari") << 150;
        QTest::newRow("a long word") << QString(5000, u'w') << 200;
        QTest::newRow("narrow letters") << QString(3000, u'i') << 900;
        QTest::newRow("a line break") << QStringLiteral("Birinchi\nikkinchi qator") << 400;
    }
    void elidingReadsOnlyWhatTheWidthShows() {
        QFETCH(QString, text);
        QFETCH(int, width);
        const QFont font = bodyFont();
        QString line = text;
        line.replace(u'\n', u' ');
        const QString expected = QFontMetrics(font).elidedText(line, Qt::ElideRight, width);
        bool cut = false;
        QCOMPARE(TextLayout::elided(text, font, width, &cut), expected);
        QCOMPARE(cut, expected != line);
    }

    void elidingAHugeTextShowsItsStart() {
        const QString huge = QStringLiteral("Xato ") + QString(1000000, u'x');
        bool cut = false;
        const QString shown = TextLayout::elided(huge, bodyFont(), 100000, &cut);
        QVERIFY(cut);
        QVERIFY(shown.startsWith(QStringLiteral("Xato xxx")));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(shown.size() <= TextLayout::kMaxShownChars + 1);
        const QString tip = TextLayout::tip(huge);
        QVERIFY(tip.startsWith(QStringLiteral("Xato\nxxx")));
        QVERIFY(QString(tip).remove(u'\n').size() <= TextLayout::kMaxTipChars + 1);
        QCOMPARE(TextLayout::tip(QStringLiteral("A <b>")), QStringLiteral("<p>A &lt;b&gt;</p>"));
    }

    // A tip's lines hold at most kTipLineChars characters: broken between words where a line reaches a
    // place to, inside a word where it does not; its own line breaks stay.
    void tipLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        const QString eighty(80, u'a');
        QTest::newRow("short") << QStringLiteral("Toshkent shahri") << QStringLiteral("Toshkent shahri");
        QTest::newRow("a word of 80") << eighty << eighty;
        QTest::newRow("a word of 200") << QString(200, u'b')
                                       << QString(80, u'b') + u'\n' + QString(80, u'b') + u'\n' + QString(40, u'b');
        QTest::newRow("words") << QString(50, u'c') + u' ' + QString(50, u'd') + u' ' + QStringLiteral("e")
                               << QString(50, u'c') + u'\n' + QString(50, u'd') + QStringLiteral(" e");
        QTest::newRow("a word after a short one")
            << QStringLiteral("ab ") + QString(100, u'f')
            << QStringLiteral("ab\n") + QString(80, u'f') + u'\n' + QString(20, u'f');
        QTest::newRow("its own breaks") << QStringLiteral("Bir\nIkki\n\nUch") << QStringLiteral("Bir\nIkki\n\nUch");
        QTest::newRow("a pair of surrogates at the cut")
            << QString(79, u'g') + QStringLiteral("\U0001F600") + QStringLiteral("h")
            << QString(79, u'g') + u'\n' + QStringLiteral("\U0001F600h");
    }
    void tipLines() {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QCOMPARE(TextLayout::tip(text), tip);
    }
};

QTEST_MAIN(TestTextLayout)
#include "tst_text_layout.moc"
