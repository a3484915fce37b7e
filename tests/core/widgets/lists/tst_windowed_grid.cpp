#include "core/widgets/lists/windowed_grid.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

constexpr int kEntries = 100000;

// A card as tall as a pending profile's, for the grid that measures its cards.
class TallCard : public QPushButton {
public:
    TallCard(int index, QWidget *parent)
        : QPushButton(QString::number(index), parent) {}
    QSize sizeHint() const override { return {300, 260}; }
};

} // namespace

// A windowed list much taller than a widget may be (16,777,215 px): every entry is reachable, the last
// one too, by the scroll bar, by showCell and by the keyboard.
class TestWindowedGrid : public QObject {
    Q_OBJECT

private slots:
    void everyEntryOfAHugeListIsReachable_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("ratio");
        QTest::newRow("three columns of 3:4 cells") << 3 << 0.75; // the pending products' grid
        QTest::newRow("measured cards") << 1 << 0.0;             // the pending profiles' list
    }
    void everyEntryOfAHugeListIsReachable() {
        QFETCH(int, columns);
        QFETCH(double, ratio);
        QScrollArea area;
        area.resize(1900, 1000);
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *grid = new WindowedGrid(WindowedGrid::Shape{columns, 15, 15, ratio, 15});
        grid->setSource(kEntries, [](int index, QWidget *parent) -> QWidget * {
            auto *card = new TallCard(index, parent);
            card->setFocusPolicy(Qt::StrongFocus);
            return card;
        });
        area.setWidget(grid);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QWidget *viewport = area.viewport();
        QScrollBar *bar = area.verticalScrollBar();
        const auto inSight = [&](int index) {
            QWidget *card = grid->cell(index);
            if (!card || !card->isVisible() || !grid->shownIndexes().contains(index))
                return false;
            const QRect onViewport(card->mapTo(viewport, QPoint(0, 0)), card->size());
            return viewport->rect().contains(onViewport);
        };
        const int last = kEntries - 1;

        // The scroll bar's end shows the last card whole, at the foot.
        bar->setValue(bar->maximum());
        QTRY_VERIFY2(inSight(last), qPrintable(QStringLiteral("in sight: ") +
                                               QString::number(grid->shownIndexes().value(0, -1))));
        // Its middle shows the middle of the list, in order.
        bar->setValue(bar->maximum() / 2);
        QTRY_VERIFY(!grid->shownIndexes().isEmpty());
        const QList<int> middle = grid->shownIndexes();
        QVERIFY2(qAbs(middle.first() - kEntries / 2) < kEntries / 50, qPrintable(QString::number(middle.first())));
        for (int i = 1; i < middle.size(); ++i) {
            QCOMPARE(middle[i], middle[i - 1] + 1);
            if (middle[i] % columns == 0)
                QVERIFY(grid->cell(middle[i])->y() > grid->cell(middle[i - 1])->y());
        }

        // showCell from the top.
        bar->setValue(0);
        QTRY_VERIFY(inSight(0));
        QVERIFY(grid->showCell(last));
        QVERIFY(inSight(last));

        // Down from the card above the last one, Tab from the one before it.
        bar->setValue(0);
        QWidget *above = grid->showCell(last - columns);
        QVERIFY(above);
        above->setFocus(Qt::TabFocusReason);
        QTest::keyClick(above, Qt::Key_Down);
        QCOMPARE(grid->indexOf(QApplication::focusWidget()), last);
        QVERIFY(inSight(last));
        bar->setValue(0);
        QWidget *before = grid->showCell(last - 1);
        QVERIFY(before);
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(grid->indexOf(QApplication::focusWidget()), last);
        QVERIFY(inSight(last));
        // And back up from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(grid->indexOf(QApplication::focusWidget()), last - columns);
        QVERIFY(inSight(last - columns));
    }
};

QTEST_MAIN(TestWindowedGrid)
#include "tst_windowed_grid.moc"
