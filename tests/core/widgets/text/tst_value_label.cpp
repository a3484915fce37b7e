// Labels and drop-downs of outside values never ask for the width of their text: a word with no place to
// break (200 characters, a time with microseconds) wraps inside itself or ends in an ellipsis, and the
// widget's least width is the same for a short value and a long one.

#include "core/widgets/value_combo_box.h"
#include "core/widgets/text/wrap_label.h"
#include "core/widgets/text/elided_label.h"
#include "fixtures/long_values.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <memory>

class TestValueLabel : public QObject {
    Q_OBJECT

private slots:
    void wrapLabelBreaksALongWordInsideItsColumn_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a word of 200 characters") << LongValues::unbroken();
        QTest::newRow("a time with microseconds") << LongValues::time();
        QTest::newRow("an e-mail address") << LongValues::email();
        QTest::newRow("words and a long one") << QStringLiteral("Tel: ") + LongValues::digits();
    }
    void wrapLabelBreaksALongWordInsideItsColumn() {
        QFETCH(QString, text);
        WrapLabel shortOne(QStringLiteral("Ab"));
        WrapLabel label(text);
        // The least width does not follow the text; the height follows the width.
        QVERIFY(label.minimumSizeHint().width() <= shortOne.fontMetrics().averageCharWidth() * 4 + 1);
        QVERIFY(label.hasHeightForWidth());
        const int narrow = label.heightForWidth(120);
        QVERIFY(narrow > label.heightForWidth(4000) || label.fontMetrics().horizontalAdvance(text) < 120);

        // In a row of 300 pixels beside a fixed caption, the label takes the rest and every line fits.
        QWidget row;
        auto *line = new QHBoxLayout(&row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        auto *caption = new QLabel(QStringLiteral("Caption"));
        caption->setFixedWidth(100);
        auto *value = new WrapLabel(text);
        line->addWidget(caption);
        line->addWidget(value, 1);
        row.resize(300, row.heightForWidth(300));
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(row.minimumSizeHint().width() <= 300);
        QCOMPARE(value->width(), 200);
        QVERIFY(value->lineCount() >= (value->fontMetrics().horizontalAdvance(text) + 199) / 200);
        QCOMPARE(value->height(), value->heightForWidth(200));
        QCOMPARE(value->text(), text); // the text itself is kept whole: screen readers, copies
    }

    // A selectable value can be selected across its broken lines with the mouse and copied.
    void wrapLabelSelectsAndCopiesAcrossItsLines() {
        const QString text = QStringLiteral("INN ") + LongValues::unbroken();
        WrapLabel label(text);
        label.setSelectable(true);
        label.resize(150, label.heightForWidth(150));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QVERIFY(label.lineCount() > 2);
        const auto send = [&label](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, label.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&label, &event);
        };
        // From before the first character to the end of the third line's middle.
        const qreal third = label.fontMetrics().height() * 2.5;
        send(QEvent::MouseButtonPress, QPointF(0, 2), Qt::LeftButton);
        send(QEvent::MouseMove, QPointF(label.width() - 1, third), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPointF(label.width() - 1, third), Qt::NoButton);
        const QString selected = label.selectedText();
        QVERIFY2(selected.size() > 8 && text.startsWith(selected), qPrintable(selected));
        QVERIFY(label.hasFocus() || label.focusPolicy() & Qt::ClickFocus);
        label.setFocus();
        QTest::keySequence(&label, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
        QTest::keySequence(&label, QKeySequence::SelectAll);
        QCOMPARE(label.selectedText(), text);
        // A double click takes the word under the pointer.
        send(QEvent::MouseButtonDblClick, QPointF(label.fontMetrics().horizontalAdvance(QStringLiteral("I")), 2),
             Qt::LeftButton);
        QCOMPARE(label.selectedText(), QStringLiteral("INN"));
        // Not selectable: the mouse selects nothing.
        label.setSelectable(false);
        send(QEvent::MouseButtonPress, QPointF(0, 2), Qt::LeftButton);
        send(QEvent::MouseMove, QPointF(label.width() - 1, third), Qt::LeftButton);
        QCOMPARE(label.selectedText(), QString());
    }

    void wrapLabelWithALimitEndsItsLastLineInAnEllipsis() {
        WrapLabel label(LongValues::unbroken());
        label.setMaxLines(2);
        label.resize(150, label.heightForWidth(150));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCOMPARE(label.lineCount(), 2);
        QVERIFY(label.isElided());
        QCOMPARE(label.heightForWidth(150), 2 * label.fontMetrics().height() + label.fontMetrics().leading());
        QCOMPARE(QString(label.toolTip()).remove(u'\n'), LongValues::unbroken()); // in lines a tip can show
        label.resize(10000, label.heightForWidth(10000));
        QTRY_VERIFY(!label.isElided());
        QVERIFY(label.toolTip().isEmpty());
    }

    void elidedLabelCutsOneLineAndKeepsTheWholeValue() {
        ElidedLabel label(QStringLiteral("<b>") + LongValues::unbroken());
        label.setCaption(QStringLiteral("Name"));
        QCOMPARE(label.minimumSizeHint().width(), 0);
        label.resize(200, label.sizeHint().height());
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QVERIFY(label.isElided());
        QVERIFY(label.text().endsWith(QChar(0x2026)));
        QVERIFY(label.fontMetrics().horizontalAdvance(label.text()) <= 200);
        QCOMPARE(label.fullText(), QStringLiteral("<b>") + LongValues::unbroken());
        QCOMPARE(label.accessibleName(), QStringLiteral("Name: <b>") + LongValues::unbroken());
        QVERIFY(!label.toolTip().isEmpty()); // through the plain-text helper: the tag shows as typed
        QVERIFY(label.toolTip().contains(QStringLiteral("&lt;b&gt;")));
        label.setFullText(QStringLiteral("Ab"));
        QVERIFY(!label.isElided());
        QVERIFY(label.toolTip().isEmpty());
    }

    void comboBoxDoesNotAskForItsLongestItem() {
        ValueComboBox shortItems;
        shortItems.addItem(QStringLiteral("Ab"));
        ValueComboBox longItems;
        longItems.addItem(QStringLiteral("Ab"));
        longItems.addItem(LongValues::unbroken());
        QCOMPARE(longItems.minimumSizeHint().width(), shortItems.minimumSizeHint().width());
        QVERIFY(longItems.minimumSizeHint().width() < 200);
        longItems.setCurrentIndex(1);
        QCOMPARE(longItems.currentText(), LongValues::unbroken());
    }

    // Only the open list chooses: the wheel over the closed control leaves the choice and scrolls the
    // page around it; in the open list it moves as usual.
    void comboBoxWheelScrollsThePage() {
        QScrollArea page;
        page.resize(300, 200);
        auto *column = new QWidget;
        column->setFixedSize(280, 1000);
        auto *combo = new ValueComboBox(column);
        combo->setGeometry(10, 10, 200, 40);
        for (const char *name : {"Andijon", "Buxoro", "Namangan"})
            combo->addValue(QString::fromLatin1(name), QVariant());
        combo->setCurrentIndex(1);
        page.setWidget(column);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy activated(combo, &QComboBox::activated);
        const QPoint centre = combo->rect().center();
        for (int delta : {-120, -120, 120, -120}) {
            QWheelEvent wheel(centre, combo->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // As from the mouse (the way QTest delivers its keys): an ignored one goes to the parent.
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            qApp->notify(combo, &wheel);
        }
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(activated.count(), 0);
        QVERIFY(page.verticalScrollBar()->value() > 0);
    }
};

QTEST_MAIN(TestValueLabel)
#include "tst_value_label.moc"
