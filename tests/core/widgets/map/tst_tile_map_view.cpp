/*
 * Exercises TileMapView against a fake tile source that `init` installs afresh before each test
 * and `cleanup` removes. Each test opens a 512 x 512 view at zoom 15 over the same point. It then
 * drives the view with mouse, wheel, key and direct calls, and checks three things: the camera
 * through `center`, `zoom` and `coordinateAt`; the tile addresses the fake records in `requested`;
 * and pixels grabbed from the painted view. Tiles named in the fake's `missing` set are expected
 * to come back as missing, which is how the grey-tile test is arranged.
 */
#include "core/utils/web_mercator.h"
#include "core/widgets/map/tile_map_view.h"
#include "fakes/fake_tile_source.h"
#include "checks/geo_checks.h"
#include "checks/test_pictures.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kTemplate = QStringLiteral("https://tiles.example/t/{z}/{x}/{y}.png?scale=1");
const QGeoCoordinate kTashkent(41.3, 69.2);

// Builds the same string the view asks for from `kTemplate`, so recorded requests can be compared
// as plain strings.
QString tileAddress(int x, int y, int z) {
    return TileMapView::tileUrl(kTemplate, x, y, z).toString();
}
} // namespace

class TestTileMapView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void asksForTheVisibleTilesOfItsTemplate();
    void dragMovesTheCameraUnderThePointer();
    void aMoveStopsAFling();
    void wheelAndDoubleClickZoomAboutThePointer();
    void keysPanAndZoom();
    void missingTilesStayLightGrey();
    void markerSitsOnItsPoint();
    void roundedCornersShowWhatLiesBehind();

private:
    // Points at the fake installed for the current test; tests read its `requested` list and fill
    // its `missing` set before opening a view.
    FakeTileSource *m_tiles = nullptr;
    std::unique_ptr<TileMapView> m_view;
    // Replaces any earlier view, so each test has exactly one. QVERIFY returns from the function
    // it is in, so it sits in a lambda returning void, which lets openView still return a
    // reference.
    TileMapView &openView(QSize size = {512, 512}) {
        m_view = std::make_unique<TileMapView>(kTemplate);
        m_view->resize(size);
        m_view->moveTo(kTashkent, 15);
        m_view->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_view.get())); }();
        return *m_view;
    }
};

void TestTileMapView::init() {
    m_tiles = FakeTileSource::install();
}

void TestTileMapView::cleanup() {
    // The view goes first, so it is destroyed while the fake is still the installed source; the
    // instance is cleared only afterwards.
    m_view.reset();
    TileSource::setInstance(nullptr);
}

void TestTileMapView::asksForTheVisibleTilesOfItsTemplate() {
    TileMapView &view = openView();
    QCOMPARE(view.zoom(), 15);
    QVERIFY(near(view.center(), kTashkent, 1e-9));
    QStringList asked;
    for (const QUrl &url : m_tiles->requested)
        asked.append(url.toString());
    // The tile under the centre and its neighbours, every one at zoom 15, each asked for once.
    QVERIFY2(asked.contains(tileAddress(22682, 12249, 15)), qPrintable(asked.join(u' ')));
    QVERIFY(asked.contains(tileAddress(22681, 12249, 15)));
    QVERIFY(asked.contains(tileAddress(22683, 12250, 15)));
    // A set of the addresses as large as the list means no tile was asked for twice.
    QCOMPARE(QSet<QString>(asked.begin(), asked.end()).size(), asked.size());
    QVERIFY(asked.size() >= 9 && asked.size() <= 16);
    QTRY_COMPARE(view.missingTileCount(), 0);
    // With no tile missing, every tile asked for is counted as shown.
    QCOMPARE(view.shownTileCount(), asked.size());
    QVERIFY(grabTo(&view, QStringLiteral("tile_map_view")));

    // Another template: its own tiles, nothing of the old one shown.
    m_tiles->requested.clear();
    // After the template changes, the first new request must carry the new template's prefix at
    // the current zoom, so old tiles are not reused.
    view.setUrlTemplate(QStringLiteral("https://other.example/{z}-{x}-{y}"));
    QVERIFY(!m_tiles->requested.isEmpty());
    QVERIFY(m_tiles->requested.first().toString().startsWith(QLatin1String("https://other.example/15-")));
}

void TestTileMapView::dragMovesTheCameraUnderThePointer() {
    TileMapView &view = openView();
    QSignalSpy moved(&view, &TileMapView::cameraMoved);
    const QPoint from(256, 256);
    // Taken before the press, so that after the drag it can be compared with whatever now lies
    // under the release point.
    const QGeoCoordinate grabbed = view.coordinateAt(from);
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, QPoint(200, 230));
    QTest::mouseMove(&view, QPoint(156, 206));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(156, 206));
    QVERIFY(moved.count() >= 1);
    // The point grabbed is under the pointer now; the map went 100 px west-to-east and 50 px up.
    QVERIFY(near(view.coordinateAt(QPointF(156, 206)), grabbed, 1e-5));
    const double degreesPerPixel = 360.0 / WebMercator::worldSize(15);
    // The pointer went 100 px left, so the centre moved 100 pixels' worth of longitude east. The
    // 50 px upward drag moves it south, hence the lower latitude below.
    QVERIFY(qAbs(view.center().longitude() - (kTashkent.longitude() + 100 * degreesPerPixel)) < 1e-7);
    QVERIFY(view.center().latitude() < kTashkent.latitude());
    // The last cameraMoved signal carries the final centre, not an intermediate one.
    QCOMPARE(moved.last().first().value<QGeoCoordinate>(), view.center());
}

// A position arriving while a released drag still glides: the map lands on it and stays there.
void TestTileMapView::aMoveStopsAFling() {
    TileMapView &view = openView();
    QPoint at(256, 256);
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(10);
        at += QPoint(30, 0);
        // Built by hand so that each move carries the held left button. Moves come 30 px apart
        // every 10 ms, so the release follows fresh motion and the view is flinging.
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&view, &move);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
    QVERIFY(view.isFlinging());
    const QGeoCoordinate target(41.31, 69.25);
    view.moveTo(target);
    // moveTo must end the fling at once, and the 100 ms wait then shows that no leftover fling
    // steps drag the centre off the target.
    QVERIFY(!view.isFlinging());
    QTest::qWait(100); // several steps of a fling
    QVERIFY(near(view.center(), target, 1e-9));
}

void TestTileMapView::wheelAndDoubleClickZoomAboutThePointer() {
    TileMapView &view = openView();
    const QPoint cursor(100, 380);
    const QGeoCoordinate under = view.coordinateAt(cursor);
    // An angle delta of 120 is one wheel notch, and one notch is one zoom level, taken about the
    // cursor.
    QWheelEvent wheel(cursor, view.mapToGlobal(cursor), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    QCOMPARE(view.zoom(), 16);
    // The point under the cursor may drift by at most two pixels' worth of longitude at the new
    // zoom.
    QVERIFY(near(view.coordinateAt(cursor), under, 2.0 * 360.0 / WebMercator::worldSize(16)));
    QVERIFY(m_tiles->requested.last().toString().contains(QLatin1String("/16/")));

    // Small steps of a touch pad add up to one level.
    QWheelEvent half(cursor, view.mapToGlobal(cursor), {}, QPoint(0, -60), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    // Half a notch backwards leaves the zoom alone; a second half completes a notch and drops one
    // level.
    QApplication::sendEvent(&view, &half);
    QCOMPARE(view.zoom(), 16);
    QApplication::sendEvent(&view, &half);
    QCOMPARE(view.zoom(), 15);

    const QPoint spot(400, 120);
    const QGeoCoordinate clicked = view.coordinateAt(spot);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, spot);
    QCOMPARE(view.zoom(), 16);
    QVERIFY(near(view.coordinateAt(spot), clicked, 2.0 * 360.0 / WebMercator::worldSize(16)));

    // The zoom stays within its range.
    view.moveTo(kTashkent, 40);
    // Out-of-range zooms are clamped: 40 lands on kMaxZoom and -3 on kMinZoom.
    QCOMPARE(view.zoom(), TileMapView::kMaxZoom);
    view.moveTo(kTashkent, -3);
    QCOMPARE(view.zoom(), TileMapView::kMinZoom);
}

void TestTileMapView::keysPanAndZoom() {
    TileMapView &view = openView();
    view.setFocus();
    const double degreesPerPixel = 360.0 / WebMercator::worldSize(15);
    QTest::keyClick(&view, Qt::Key_Right);
    // One arrow key pans by kKeyPanPixels, converted to longitude at zoom 15. Each opposite key
    // undoes it exactly, within 1e-7.
    QVERIFY(qAbs(view.center().longitude() - (69.2 + TileMapView::kKeyPanPixels * degreesPerPixel)) < 1e-7);
    QTest::keyClick(&view, Qt::Key_Left);
    QVERIFY(near(view.center(), kTashkent, 1e-7));
    QTest::keyClick(&view, Qt::Key_Up);
    QVERIFY(view.center().latitude() > 41.3);
    QTest::keyClick(&view, Qt::Key_Down);
    QVERIFY(near(view.center(), kTashkent, 1e-7));
    QTest::keyClick(&view, Qt::Key_Plus);
    QCOMPARE(view.zoom(), 16);
    QTest::keyClick(&view, Qt::Key_Minus);
    // From 16, two minus keys give 14. Zoom keys leave the centre where it was.
    QTest::keyClick(&view, Qt::Key_Minus);
    QCOMPARE(view.zoom(), 14);
    QVERIFY(near(view.center(), kTashkent, 1e-7));
}

void TestTileMapView::missingTilesStayLightGrey() {
    // Marked before the view opens, so the very first request for the centre tile is the one
    // refused.
    m_tiles->missing.insert(tileAddress(22682, 12249, 15));
    TileMapView &view = openView();
    QTRY_COMPARE(view.missingTileCount(), 1);
    const QImage picture = view.grab().toImage();
    const QPoint inside = view.pixelOf(kTashkent).toPoint();
    const QColor grey = picture.pixelColor(inside);
    // Equal red, green and blue above 200 is a light grey, read at the pixel of the view's centre
    // point.
    QVERIFY2(grey.red() == grey.green() && grey.green() == grey.blue() && grey.red() > 200,
             qPrintable(grey.name()));
    // A tile that did arrive is drawn.
    const QColor drawn = picture.pixelColor(inside - QPoint(200, 0));
    // 200 px to the left lies a neighbouring tile that did arrive; its blue component is expected
    // to be exactly 200.
    QCOMPARE(drawn.blue(), 200);
    // The refused tile is not asked for again on every move; a deliberate move tries it again.
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Left);
    // A pan right and back left re-shows the same tiles without a second request for the refused
    // one.
    QCOMPARE(m_tiles->requested.count(QUrl(tileAddress(22682, 12249, 15))), 1);
    view.moveTo(kTashkent, 15);
    // moveTo counts as a deliberate move, so the refused tile is asked for a second time.
    QCOMPARE(m_tiles->requested.count(QUrl(tileAddress(22682, 12249, 15))), 2);
}

void TestTileMapView::markerSitsOnItsPoint() {
    TileMapView &view = openView();
    QVERIFY(!view.marker());
    view.setMarker(kTashkent);
    const QPointF tip = view.pixelOf(kTashkent);
    QVERIFY(QLineF(tip, QPointF(256, 256)).length() < 1.5); // whole pixels for seamless tiles
    const QImage picture = view.grab().toImage();
    // The pixel 12 px above the tip must be strongly red with little green, which is the pin's
    // colour.
    const QColor pin = picture.pixelColor(tip.toPoint() - QPoint(0, 12));
    QVERIFY2(pin.red() > 200 && pin.green() < 100, qPrintable(pin.name()));
    // Across the antimeridian the marker shows on the copy of the world next to the centre.
    view.moveTo(QGeoCoordinate(0, 179.99), 10);
    view.setMarker(QGeoCoordinate(0, -179.99));
    // Centred at 179.99° E, the marker at 179.99° W is drawn on the world copy just right of the
    // centre, between x = 256 and 300, not a world away.
    QVERIFY(view.pixelOf(QGeoCoordinate(0, -179.99)).x() > 256);
    QVERIFY(view.pixelOf(QGeoCoordinate(0, -179.99)).x() < 300);
}

// Inside a rounded box the map keeps to the box's rounding: its corners show what lies behind it.
void TestTileMapView::roundedCornersShowWhatLiesBehind() {
    TileMapView &view = openView();
    // Waits until tiles have been requested before setting the radius and rendering.
    QTRY_VERIFY(!m_tiles->requested.isEmpty());
    view.setCornerRadius(12);
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    // A red background stands for what lies behind the view. An empty QRegion renders the whole
    // widget over it.
    view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // Opposite corners stay red because the map is clipped to the 12 px rounding, while the middle
    // of the top edge is covered.
    QCOMPARE(picture.pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(view.width() - 2, view.height() - 2), QColor(Qt::red));
    QVERIFY(picture.pixelColor(view.width() / 2, 1) != QColor(Qt::red)); // the map along the edge
}

QTEST_MAIN(TestTileMapView)
#include "tst_tile_map_view.moc"
