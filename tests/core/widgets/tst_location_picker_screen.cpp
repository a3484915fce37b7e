/*
 * Opens LocationPickerScreen pages on a Navigator, with fake geolocation and tile sources
 * installed. It checks where the map starts, what the page reports through its closed signal, how
 * its buttons are laid out and when it asks for location permission. Each test installs fresh
 * fakes in init and records every closed emission in m_closed. The fake's call log shows the order
 * of the enabled, check, request and position calls, and cleanup drops the navigator and clears
 * both service instances. One test swaps in a NetworkTileSource aimed at a local StandinServer to
 * inspect real tile requests.
 */
#include "core/router/navigator.h"
#include "core/services/tile_source.h"
#include "core/utils/app_clock.h"
#include "core/utils/app_theme.h"
#include "core/utils/message_helper.h"
#include "core/widgets/hoverable_button.h"
#include "core/widgets/location_picker_screen.h"
#include "core/widgets/map/tile_map_view.h"
#include "fakes/fake_geolocator.h"
#include "fakes/fake_tile_source.h"
#include "checks/geo_checks.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "standin/standin_server.h"
#include "checks/test_input.h"
#include "checks/test_pictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// Registers LocationPermission as a metatype so it can serve as a column type in the data-driven
// test.
Q_DECLARE_METATYPE(LocationPermission)

namespace {
// The centre used when no device position is taken. kDevice is the fake geolocator's default
// position, as the granted rows show by ending there.
const QGeoCoordinate kDefault(41.2995, 69.2401);
const QGeoCoordinate kDevice(40.7831, 72.3442);
} // namespace

class TestLocationPickerScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openingPosition_data();
    void openingPosition();
    void dragThenConfirmGivesTheCentre();
    void backArrowGivesNothing();
    void confirmMarginsFollowTheWindow();
    void myLocationAsksAgainOnlyWhileRefused();
    void gridTilesOfTheStandin();

private:
    LocationPickerScreen *open(const QString &tileServer = QStringLiteral("https://tiles.example"));
    // Returns an empty string when no notice is shown, so a data row with an empty kind means no
    // notice is expected.
    QString noticeKind() const {
        QWidget *notice = MessageHelper::currentNotice(m_nav.get());
        return notice ? notice->property("noticeKind").toString() : QString();
    }
    QString noticeText() const {
        QWidget *notice = MessageHelper::currentNotice(m_nav.get());
        auto *label = notice ? notice->findChild<QLabel *>(QStringLiteral("messageNoticeText")) : nullptr;
        return label ? label->text() : QString();
    }

    FakeGeolocator *m_geo = nullptr;
    FakeTileSource *m_tiles = nullptr;
    std::unique_ptr<Navigator> m_nav;
    // One entry per closed emission; nullopt means the page closed without a chosen point.
    QList<std::optional<QGeoCoordinate>> m_closed;
};

void TestLocationPickerScreen::initTestCase() {
    AppTheme::apply(*qApp);
    LocaleSettings::instance().setLocale(AppLocale::uz);
}

void TestLocationPickerScreen::init() {
    AppClock::setScale(1); // notices stay their real time, long enough to be read
    m_geo = FakeGeolocator::install();
    m_tiles = FakeTileSource::install();
    m_closed.clear();
    // Every route builds a plain label and the second callback always answers nullopt, so after
    // /base the stack holds one page and depth() is 1.
    m_nav =
        std::make_unique<Navigator>([](const QString &, const QVariantMap &) { return new QLabel("base"); },
                                    [](const QString &) { return std::nullopt; });
    m_nav->resize(800, 600);
    m_nav->go(QStringLiteral("/base"));
    m_nav->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
}

void TestLocationPickerScreen::cleanup() {
    m_nav.reset();
    // Both shared instances are cleared, so the next init installs fresh fakes and no test sees
    // another's fake state.
    TileSource::setInstance(nullptr);
    Geolocator::setInstance(nullptr);
    AppClock::setScale(1);
}

// Connects to closed before pushing, so no emission is missed, then runs pending events once
// before handing the page back.
LocationPickerScreen *TestLocationPickerScreen::open(const QString &tileServer) {
    auto *picker = new LocationPickerScreen(tileServer);
    connect(picker, &LocationPickerScreen::closed, this,
            [this](std::optional<QGeoCoordinate> point) { m_closed.append(point); });
    m_nav->pushPage(picker);
    QCoreApplication::processEvents();
    return picker;
}

// Each row sets the service switch, the stored permission, the answer to a permission request, and
// either a position failure or a reply that never comes. It then lists the expected notice,
// whether the map moved to kDevice, and the exact call sequence. For example, denied that turns
// into always when asked puts request between check and position, while deniedForever stops after
// check without asking.
void TestLocationPickerScreen::openingPosition_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<LocationPermission>("permission");
    QTest::addColumn<LocationPermission>("requestAnswer");
    QTest::addColumn<int>("failure"); // PositionReply::Failure, none for a position
    QTest::addColumn<bool>("never");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("calls");
    const auto &texts = t().locationPicker;
    using P = LocationPermission;
    // The failure column is an int, so the enum is stored as an int and converted back when used.
    const int none = int(PositionReply::Failure::none);
    QTest::newRow("service off") << false << P::whileInUse << P::whileInUse << none << false
                                 << QStringLiteral("warning") << texts.enableGps << false
                                 << QStringList{"enabled"};
    QTest::newRow("granted") << true << P::whileInUse << P::whileInUse << none << false << QString()
                             << QString() << true << QStringList{"enabled", "check", "position"};
    QTest::newRow("undetermined") << true << P::undetermined << P::undetermined << none << false << QString()
                                  << QString() << true << QStringList{"enabled", "check", "position"};
    QTest::newRow("refused, granted when asked")
        << true << P::denied << P::always << none << false << QString() << QString() << true
        << QStringList{"enabled", "check", "request", "position"};
    QTest::newRow("refused") << true << P::denied << P::denied << none << false << QStringLiteral("error")
                             << texts.permissionDenied << false << QStringList{"enabled", "check", "request"};
    QTest::newRow("refused for good")
        << true << P::deniedForever << P::deniedForever << none << false << QStringLiteral("error")
        << texts.permissionPermanentlyDenied << false << QStringList{"enabled", "check"};
    // Here the permission looked fine, but the position call itself was refused; this shows the
    // same error text as a refused request.
    QTest::newRow("refused when the position is asked")
        << true << P::undetermined << P::undetermined << int(PositionReply::Failure::accessDenied) << false
        << QStringLiteral("error") << texts.permissionDenied << false
        << QStringList{"enabled", "check", "position"};
    // An unavailable position leaves the map at kDefault with no notice at all, unlike
    // accessDenied.
    QTest::newRow("no fix") << true << P::whileInUse << P::whileInUse
                            << int(PositionReply::Failure::unavailable) << false << QString() << QString()
                            << false << QStringList{"enabled", "check", "position"};
    // The position reply never arrives, so only the picker's own time limit can end the loading.
    QTest::newRow("time-out") << true << P::whileInUse << P::whileInUse << none << true << QString()
                              << QString() << false << QStringList{"enabled", "check", "position"};
}

void TestLocationPickerScreen::openingPosition() {
    QFETCH(bool, enabled);
    QFETCH(LocationPermission, permission);
    QFETCH(LocationPermission, requestAnswer);
    QFETCH(int, failure);
    QFETCH(bool, never);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, moved);
    QFETCH(QStringList, calls);
    m_geo->serviceEnabled = enabled;
    m_geo->permission = permission;
    m_geo->requestAnswer = requestAnswer;
    m_geo->positionNeverArrives = never;
    if (never)
        AppClock::setScale(0.01); // the 15 s limit in 150 ms
    if (failure != int(PositionReply::Failure::none))
        m_geo->position = PositionReply::failed(PositionReply::Failure(failure));

    LocationPickerScreen *picker = open();
    QWidget *overlay = picker->findChild<QWidget *>(QStringLiteral("locationPickerLoading"));
    QVERIFY(overlay);
    // Every row, time-out included, must end the loading state and hide the overlay.
    QTRY_VERIFY(!picker->isLoading());
    QVERIFY(!overlay->isVisible());
    QCOMPARE(m_geo->calls, calls);
    QCOMPARE(noticeKind(), kind);
    QCOMPARE(noticeText(), text);
    // The zoom is kZoom whether or not the map moved to the device.
    QCOMPARE(picker->mapView()->zoom(), LocationPickerScreen::kZoom);
    QVERIFY(near(picker->mapView()->center(), moved ? kDevice : kDefault, 1e-7));

    // Confirming without touching the map gives the point under the pin and closes the page.
    QPointer<LocationPickerScreen> page(picker);
    clickButton(picker->confirmButton());
    QCOMPARE(m_closed.size(), 1);
    QVERIFY(m_closed.first());
    QVERIFY(near(*m_closed.first(), moved ? kDevice : kDefault, 1e-7));
    // Confirming pops the picker, leaving only the base page.
    QCOMPARE(m_nav->depth(), 1);
    // The page object is deleted later, not during the click, hence the poll.
    QTRY_VERIFY(!page);
    QCOMPARE(m_closed.size(), 1); // sent once, not again when the page goes
}

void TestLocationPickerScreen::dragThenConfirmGivesTheCentre() {
    LocationPickerScreen *picker = open();
    QTRY_VERIFY(!picker->isLoading());
    TileMapView *map = picker->mapView();
    QVERIFY(near(map->center(), kDevice, 1e-7));
    const QPoint from = map->rect().center();
    QTest::mousePress(map, Qt::LeftButton, {}, from);
    QTest::mouseMove(map, from + QPoint(-60, 40));
    QTest::mouseMove(map, from + QPoint(-120, 80));
    QTest::mouseRelease(map, Qt::LeftButton, {}, from + QPoint(-120, 80));
    const QGeoCoordinate centre = map->center();
    // A drag of 120 by 80 px must move the centre by more than 1e-4 degrees, and selectedLocation
    // must equal the new centre exactly.
    QVERIFY(!near(centre, kDevice, 1e-4));
    QCOMPARE(picker->selectedLocation(), centre);
    clickButton(picker->confirmButton());
    QCOMPARE(m_closed.size(), 1);
    QVERIFY(near(*m_closed.first(), centre));
}

void TestLocationPickerScreen::backArrowGivesNothing() {
    LocationPickerScreen *picker = open();
    QTRY_VERIFY(!picker->isLoading());
    QCOMPARE(picker->backButton()->accessibleName(), t().auth.goBack);
    QCOMPARE(picker->myLocationButton()->toolTip(), t().locationPicker.myLocation);
    clickButton(picker->backButton());
    QCOMPARE(m_closed.size(), 1);
    QVERIFY(!m_closed.first());
    QCOMPARE(m_nav->depth(), 1);

    // A page the navigator drops says so too.
    LocationPickerScreen *other = open();
    // Deleting a page directly also emits closed with nullopt, so every way a page can go away is
    // reported.
    delete other;
    QCOMPARE(m_closed.size(), 2);
    QVERIFY(!m_closed.last());
}

// At 800 px the confirm button keeps 240 px on each side and 30 px below; at 500 px the side
// margins shrink to 20. The my-location button keeps 30 px to the right and 100 px below.
void TestLocationPickerScreen::confirmMarginsFollowTheWindow() {
    LocationPickerScreen *picker = open();
    QTRY_VERIFY(!picker->isLoading());
    HoverableButton *confirm = picker->confirmButton();
    QCOMPARE(m_nav->width(), 800);
    QCOMPARE(confirm->x(), 240);
    // QRect::right() is x + width - 1, so width - right - 1 is the gap to the edge. For example,
    // with a 320 px button at x 240, right is 559 and 800 - 559 - 1 = 240.
    QCOMPARE(picker->width() - confirm->geometry().right() - 1, 240);
    QWidget *body = confirm->parentWidget();
    QCOMPARE(body->height() - confirm->geometry().bottom() - 1, 30);
    m_nav->resize(500, 600);
    QTRY_COMPARE(picker->width(), 500);
    QCOMPARE(confirm->x(), 20);
    QCOMPARE(picker->width() - confirm->geometry().right() - 1, 20);
    QWidget *myLocation = picker->myLocationButton();
    QCOMPARE(body->width() - myLocation->geometry().right() - 1, 30);
    QCOMPARE(body->height() - myLocation->geometry().bottom() - 1, 100);
}

// With denied, the button asks again with a second request and the loading overlay stays hidden.
// With deniedForever it only runs enabled and check, then shows the permanent-denial notice.
void TestLocationPickerScreen::myLocationAsksAgainOnlyWhileRefused() {
    m_geo->permission = LocationPermission::denied;
    m_geo->requestAnswer = LocationPermission::denied;
    LocationPickerScreen *picker = open();
    QTRY_VERIFY(!picker->isLoading());
    QCOMPARE(m_geo->calls.count(QStringLiteral("request")), 1);
    clickButton(picker->myLocationButton());
    QTRY_COMPARE(m_geo->calls.count(QStringLiteral("request")), 2);
    QVERIFY(!picker->isLoading()); // the overlay does not come back

    m_geo->permission = LocationPermission::deniedForever;
    m_geo->calls.clear();
    clickButton(picker->myLocationButton());
    // Waits for exactly the two calls the button makes with deniedForever before comparing the
    // sequence.
    QTRY_COMPARE(m_geo->calls.size(), 2);
    QCOMPARE(m_geo->calls, (QStringList{"enabled", "check"}));
    QTRY_COMPARE(noticeText(), t().locationPicker.permissionPermanentlyDenied);
}

void TestLocationPickerScreen::gridTilesOfTheStandin() {
    StandinServer server;
    QVERIFY(server.listen());
    QTemporaryDir cache;
    // The cache lives in a fresh temporary directory, so every tile must come from the server in
    // this run.
    TileSource::setInstance(std::make_unique<NetworkTileSource>(cache.path()));
    // The location service is switched off, so the map stays at kDefault and only tiles are
    // fetched.
    m_geo->serviceEnabled = false;
    LocationPickerScreen *picker = open(server.baseUrl().toString());
    QTRY_VERIFY(!picker->isLoading());
    // Allows up to 10 s for every visible tile to arrive from the StandinServer.
    QTRY_COMPARE_WITH_TIMEOUT(picker->mapView()->missingTileCount(), 0, 10000);
    const QList<StandinRequest> tiles = server.requestsTo(QStringLiteral("/tiles"));
    QVERIFY(!tiles.isEmpty());
    QCOMPARE(tiles.first().queryItem(QStringLiteral("l")), QStringLiteral("map"));
    // The tile query carries the map layer, the uz_UZ language for the uz locale, and scale 1,
    // along with the source's user agent header.
    QCOMPARE(tiles.first().queryItem(QStringLiteral("lang")), QStringLiteral("uz_UZ"));
    QCOMPARE(tiles.first().queryItem(QStringLiteral("scale")), QStringLiteral("1"));
    QCOMPARE(tiles.first().header("user-agent"), NetworkTileSource::userAgent());
    QVERIFY(grabTo(m_nav.get(), QStringLiteral("location_picker_uz")));
    // A second page opened under en loads and pictures its tiles too; uz is restored afterwards
    // because LocaleSettings is shared.
    LocaleSettings::instance().setLocale(AppLocale::en);
    LocationPickerScreen *english = open(server.baseUrl().toString());
    QTRY_COMPARE_WITH_TIMEOUT(english->mapView()->missingTileCount(), 0, 10000);
    QVERIFY(grabTo(m_nav.get(), QStringLiteral("location_picker_en")));
    LocaleSettings::instance().setLocale(AppLocale::uz);
}

QTEST_MAIN(TestLocationPickerScreen)
#include "tst_location_picker_screen.moc"
