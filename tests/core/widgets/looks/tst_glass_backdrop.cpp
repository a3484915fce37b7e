#include "core/utils/app_theme.h"
#include "core/widgets/looks/glass_backdrop.h"
#include "checks/test_pictures.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QtTest>

namespace {
// A window's ground of two colours side by side: red up to x = 200, blue from there.
void splitGround(QWidget &window) {
    QLinearGradient split(QPointF(199.5, 0), QPointF(200.5, 0));
    split.setColorAt(0, QColor(220, 0, 0));
    split.setColorAt(1, QColor(0, 0, 220));
    QPalette palette = window.palette();
    palette.setBrush(QPalette::Window, split);
    window.setPalette(palette);
}
} // namespace

// Glass panels show a blurred copy of what lies beneath them, made once and made again only when the
// panel's place or size changes.
class TestGlassBackdrop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::apply(*qApp); }

    void theGroundShowsBlurredAndIsKept() {
        QWidget ground;
        splitGround(ground);
        ground.resize(400, 200);
        auto *panel = new QFrame(&ground);
        panel->setProperty("panel", QStringLiteral("glass"));
        panel->setGeometry(100, 40, 200, 120); // across the seam at x = 200
        auto *inner = new QFrame(panel);       // a child of the panel is not beneath it
        inner->setStyleSheet(QStringLiteral("background: transparent;"));
        inner->setGeometry(10, 10, 20, 20);
        ground.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ground));
        QTRY_COMPARE(GlassBackdrop::renderCount(panel), 1);
        QCOMPARE(ground.grab().toImage().pixelColor(20, 20), QColor(220, 0, 0)); // the ground itself
        QVERIFY(grabTo(&ground, QStringLiteral("glass_backdrop")));

        // Beneath the panel the seam is soft: the middle mixes red and blue, the far ends keep theirs.
        const QImage shot = panel->grab().toImage();
        const QColor middle = shot.pixelColor(100, 60);
        const QColor left = shot.pixelColor(20, 60);
        const QColor right = shot.pixelColor(180, 60);
        QVERIFY2(middle.red() > 40 && middle.blue() > 40, qPrintable(middle.name()));
        QVERIFY(left.red() > left.blue() + 60);
        QVERIFY(right.blue() > right.red() + 60);

        // Repainting reuses the copy; a new size makes it again.
        panel->repaint();
        ground.repaint();
        QTest::qWait(20);
        QCOMPARE(GlassBackdrop::renderCount(panel), 1);
        panel->resize(220, 120);
        QTRY_COMPARE(GlassBackdrop::renderCount(panel), 2);
        panel->move(90, 40);
        QTRY_COMPARE(GlassBackdrop::renderCount(panel), 3);
    }
};

QTEST_MAIN(TestGlassBackdrop)
#include "tst_glass_backdrop.moc"
