#include "core/utils/app_theme.h"
#include "core/widgets/glass_backdrop.h"
#include "test_pictures.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QtTest>

namespace {
// A ground of two colours side by side, red on the left and blue on the right.
class SplitGround : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width() / 2, height()), QColor(220, 0, 0));
        p.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), QColor(0, 0, 220));
    }
};
} // namespace

// Glass panels show a blurred copy of what lies beneath them, made once and made again only when the
// panel's place or size changes.
class TestGlassBackdrop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::apply(*qApp); }

    void theGroundShowsBlurredAndIsKept() {
        SplitGround ground;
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
    }
};

QTEST_MAIN(TestGlassBackdrop)
#include "tst_glass_backdrop.moc"
