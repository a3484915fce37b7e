// The editable boxes' layout: a key costs its paragraph, and a paragraph's wrap is its own.
//
// A key in a box of 250,000 lines costs about what it costs in a plain QPlainTextEdit measured beside
// it, in the bare layout, the form's description box and the chat's composer. A long link in one
// paragraph breaks anywhere in that paragraph alone: the prose beside it still breaks between words,
// and the link itself goes back to breaking between words once the box is wide enough for it.
//
// The description box and the composer with long texts of every script (family emoji, letters under 20
// combining marks, Arabic with numbers, CJK, prose): setting or pasting, scrolling to the end and a
// resize each keep the event loop's turns within a generous bound.

#include "core/widgets/app_input.h"
#include "core/widgets/text/text_box_layout.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "checks/test_pictures.h"
#include "checks/turn_probe.h"
#include "fixtures/long_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The longest turn a step of a long text may take: its cost grows with the text's length here, the
// bound only tells a cost that grows faster apart (in this build, on a busy machine).
constexpr qint64 kTurnMs = 20000;

using LongTexts::manyLines;

// A box in a window of its own: the plain QPlainTextEdit the others are measured against, the bare
// layout, the form's description box or the chat's composer.
struct Box {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPlainTextEdit *field = nullptr;
    std::function<QString()> text;

    Box(const QString &kind, int width) {
        window->resize(width, 600);
        auto *column = new QVBoxLayout(window.get());
        if (kind == QLatin1String("plain") || kind == QLatin1String("layout")) {
            field = new QPlainTextEdit;
            if (kind == QLatin1String("layout"))
                TextBoxLayout::install(field);
            column->addWidget(field);
        } else if (kind == QLatin1String("description")) {
            auto *input = new AppInput(QStringLiteral("Tavsif"), QString(), 4);
            column->addWidget(input);
            field = input->textEdit();
        } else {
            auto *composer = new ChatInput;
            column->addWidget(composer);
            field = composer->field();
        }
        column->addStretch();
        text = [edit = field] { return edit->toPlainText(); };
    }
    bool show() {
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
};

// The median time of `keys` keys typed in the middle line of `field`, each painted before the next.
double keyMs(QPlainTextEdit *field, int keys) {
    QTextCursor cursor(field->document()->findBlockByNumber(field->document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    field->setFocus();
    field->setTextCursor(cursor);
    field->ensureCursorVisible();
    field->viewport()->repaint();
    QList<double> times;
    for (int i = 0; i < keys; ++i) {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(field, Qt::Key_Z);
        field->viewport()->repaint();
        times << clock.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

QTextOption::WrapMode wrapOf(const QTextBlock &block) {
    return block.layout()->textOption().wrapMode();
}

// Whether every line of `block` but its last ends after a blank: it broke between words.
bool breaksBetweenWords(const QTextBlock &block) {
    const QTextLayout *layout = block.layout();
    const QString text = block.text();
    for (int i = 0; i + 1 < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (!text.at(line.textStart() + line.textLength() - 1).isSpace())
            return false;
    }
    return layout->lineCount() > 1;
}

using LongTexts::repeated;

// The longest turn of the event loop while a box's steps run.
struct TurnWatch : TurnProbe {
    // Runs `step` as a turn of the event loop, then lets the box paint.
    void run(const std::function<void()> &step) {
        bool done = false;
        QTimer::singleShot(0, [&] {
            step();
            done = true;
        });
        while (!done)
            QTest::qWait(20);
        QTest::qWait(100);
    }
};

} // namespace

class TestTextBoxLayout : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::clipboard()->clear(); } // a pasted text goes with its row

    // A key in 250,000 lines costs its paragraph, in the same order as a plain box's key.
    void aKeyCostsItsParagraph_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("bare layout") << QStringLiteral("layout");
        QTest::newRow("description box") << QStringLiteral("description");
        QTest::newRow("composer") << QStringLiteral("composer");
    }
    void aKeyCostsItsParagraph() {
        QFETCH(QString, kind);
        const QString text = manyLines(250000);
        Box plain(QStringLiteral("plain"), 600);
        Box box(kind, 600);
        QVERIFY(plain.show());
        QVERIFY(box.show());
        plain.field->setPlainText(text);
        box.field->setPlainText(text);
        const double floorMs = keyMs(plain.field, 7);
        const double keyMsTaken = keyMs(box.field, 7);
        qInfo("a key: %.2f ms; in a plain box: %.2f ms", keyMsTaken, floorMs);
        // Visiting every paragraph costs about a hundred times the plain box's key here.
        QVERIFY2(keyMsTaken <= 10 * floorMs + 30, qPrintable(QString::number(keyMsTaken) + " ms against " +
                                                             QString::number(floorMs) + " ms"));
        // What the box holds is what was typed.
        const int middle = box.field->document()->blockCount() / 2;
        QCOMPARE(box.field->document()->findBlockByNumber(middle).text(),
                 QStringLiteral("Line ") + QString::number(middle) +
                     QStringLiteral(": a few words of prose here.zzzzzzz"));
        QCOMPARE(box.field->document()->blockCount(), 250000);
    }

    // A pasted link longer than a line breaks anywhere in its own paragraph; the prose beside it keeps
    // breaking between words, before and after a key, and a width that holds the link takes it back.
    void aLongLinkBreaksOnlyItsOwnParagraph() {
        QString prose;
        while (prose.size() < 400)
            prose += QStringLiteral("Mahsulot tez yetkazib berildi va sifati juda yaxshi. ");
        QString link = QStringLiteral("https://example.com/");
        for (int i = 0; link.size() < 150; ++i)
            link += QChar(u'a' + i % 26);
        Box box(QStringLiteral("layout"), 320);
        auto *layout = qobject_cast<TextBoxLayout *>(box.field->document()->documentLayout());
        QVERIFY(layout);
        QVERIFY(box.show());
        box.field->setPlainText(prose + u'\n' + link + u'\n' + prose);
        box.field->viewport()->repaint();
        QTextDocument *doc = box.field->document();
        const QTextBlock linkBlock = doc->findBlockByNumber(1);
        QVERIFY(layout->longestRun(linkBlock) >= 130);
        QVERIFY(layout->breaksAnywhere(linkBlock));
        QCOMPARE(wrapOf(linkBlock), QTextOption::WrapAnywhere);
        QVERIFY(linkBlock.layout()->lineCount() > 1);
        for (int number : {0, 2}) {
            const QTextBlock block = doc->findBlockByNumber(number);
            QCOMPARE(wrapOf(block), QTextOption::WrapAtWordBoundaryOrAnywhere);
            QVERIFY2(breaksBetweenWords(block), qPrintable(QString::number(number)));
        }

        // A key in the first paragraph lays it out again between words.
        QTextCursor cursor(doc->firstBlock());
        box.field->setTextCursor(cursor);
        box.field->setFocus();
        QTest::keyClick(box.field, Qt::Key_A);
        box.field->viewport()->repaint();
        QCOMPARE(wrapOf(doc->firstBlock()), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QVERIFY(breaksBetweenWords(doc->firstBlock()));
        QVERIFY(grabTo(box.window.get(), QStringLiteral("text_box_link_and_prose")));

        // Wide enough for the whole link: it breaks between words again.
        box.window->resize(1800, 600);
        QTest::qWait(20);
        box.field->viewport()->repaint();
        QVERIFY(!layout->breaksAnywhere(doc->findBlockByNumber(1)));
        QCOMPARE(wrapOf(doc->findBlockByNumber(1)), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QCOMPARE(box.text(), u'a' + prose + u'\n' + link + u'\n' + prose);
    }

    // A long text of each script, set in the description box and pasted in the composer, then scrolled
    // to its end and the window resized: no turn of the event loop passes the bound, and the box holds
    // the text as given. Qt lays a paragraph out whole, at about 40 times the cost of prose for family
    // emoji (1,000,000 units take minutes), so the emoji rows hold 20,000 units.
    void longTextsOfEveryScript_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("length");
        QString marks(u'a');
        for (int i = 0; i < 20; ++i)
            marks += QChar(0x0300 + i);
        marks += u' ';
        const struct {
            const char *name;
            QString unit;
            int length;
        } scripts[] = {
            {"family emoji", QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"), 20000},
            {"20 combining marks", marks, 1000000},
            {"Arabic with numbers", QString::fromUtf8("مرحبا بالعالم 12345 "), 1000000},
            {"CJK", QString::fromUtf8("这是一个中文句子，用于测试。"), 1000000},
            {"prose", QStringLiteral("the quick brown fox jumps over the lazy dog "), 1000000},
        };
        for (const char *kind : {"description", "composer"})
            for (const auto &script : scripts)
                QTest::addRow("%s, %s", kind, script.name) << QString::fromLatin1(kind) << script.unit << script.length;
    }
    void longTextsOfEveryScript() {
        QFETCH(QString, kind);
        QFETCH(QString, unit);
        QFETCH(int, length);
        const QString value = repeated(unit, length);
        Box box(kind, 1000);
        QVERIFY(box.show());
        TurnWatch watch;
        qint64 longest = 0;
        QStringList steps;
        auto measure = [&](const char *name, const std::function<void()> &step) {
            watch.restart();
            watch.run(step);
            steps << QString::fromLatin1(name) + QStringLiteral(" ") + QString::number(watch.longest()) + " ms";
            longest = qMax(longest, watch.longest());
        };
        if (kind == QLatin1String("description")) {
            auto *input = box.window->findChild<AppInput *>();
            measure("set", [&] { input->setText(value); });
        } else {
            QApplication::clipboard()->setText(value);
            box.field->setFocus();
            measure("paste", [&] { box.field->paste(); });
        }
        measure("end", [&] {
            box.field->moveCursor(QTextCursor::End);
            box.field->verticalScrollBar()->setValue(box.field->verticalScrollBar()->maximum());
        });
        measure("resize", [&] { box.window->resize(700, 600); });
        qInfo("%s", qPrintable(steps.join(QStringLiteral(", "))));
        QVERIFY2(longest < kTurnMs, qPrintable(steps.join(QStringLiteral(", "))));
        QCOMPARE(box.text(), value);
        QVERIFY(box.field->geometry().right() < 700);
    }
};

QTEST_MAIN(TestTextBoxLayout)
#include "tst_text_box_layout.moc"
