#include "core/widgets/app_button.h"
#include "checks/test_pictures.h"

#include "core/utils/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QIcon squareIcon() {
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect(3, 3, 12, 12), Qt::black);
    return QIcon(pm);
}

// Pixels of the face that are (near) white: the label, the spinner.
int whitePixels(const QImage &image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 230 && c.green() > 230 && c.blue() > 230;
        }
    return n;
}
} // namespace

class TestAppButton : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::apply(*qApp); }
    void cleanup();

    void clickRunsTheActionOnce();
    void loadingIgnoresClicksAndShowsOnlyTheSpinner();
    void withoutActionLooksDisabledButStillZooms();
    void sizeAndFill();
    void keyboardActivates();
    void looks();

private:
    std::unique_ptr<QWidget> m_host;
};

void TestAppButton::cleanup() {
    m_host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestAppButton::clickRunsTheActionOnce() {
    int presses = 0;
    AppButton button(
        QStringLiteral("Save"), [&presses] { ++presses; }, AppButtonVariant::primary, false, 150, 48);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(button.button(), Qt::LeftButton);
    QCOMPARE(presses, 1);
    // The wrapper around the face has no click of its own: a click there does nothing twice.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(presses, 1);
    QCOMPARE(button.button()->text(), QStringLiteral("Save"));
    QVERIFY(button.button()->isEnabled());
}

void TestAppButton::loadingIgnoresClicksAndShowsOnlyTheSpinner() {
    int presses = 0;
    AppButton button(
        QStringLiteral("Saving label"), [&presses] { ++presses; }, AppButtonVariant::primary, true, 200, 48);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(button.button(), Qt::LeftButton);
    QTest::keyClick(button.button(), Qt::Key_Space);
    QCOMPARE(presses, 0);
    // Loading keeps the gradient: the face is still enabled-looking teal, not grey.
    const QImage loading = button.button()->grab().toImage();
    QCOMPARE(loading.pixelColor(30, 24).blue() > 150, true);
    // Only the spinner: a small white ring in the middle, nothing of the label at the sides.
    const QImage left = loading.copy(0, 0, 80, 48);
    QCOMPARE(whitePixels(left), 0);
    QVERIFY(whitePixels(loading.copy(88, 12, 24, 24)) > 0);
    button.setLoading(false);
    QVERIFY(whitePixels(button.button()->grab().toImage().copy(0, 0, 80, 48)) > 0);
    QTest::mouseClick(button.button(), Qt::LeftButton);
    QCOMPARE(presses, 1);
}

void TestAppButton::withoutActionLooksDisabledButStillZooms() {
    AppButton button(QStringLiteral("Export"), {}, AppButtonVariant::outline, false, 160, 40);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QVERIFY(!button.button()->isEnabled());
    QVERIFY(!button.zoomEffect()->shadow());
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), button.mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(&button, &enter);
    QVERIFY(button.isHovered());
    QTRY_VERIFY(qAbs(button.currentZoom() - 1.05) < 0.001);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QVERIFY(!button.isHovered());
    QTRY_VERIFY(qAbs(button.currentZoom() - 1.0) < 0.001);
    // A faint border, no teal in it.
    const QImage face = button.button()->grab().toImage();
    const QColor border = face.pixelColor(80, 0);
    QVERIFY2(border.blue() - border.red() < 30, qPrintable(border.name()));
}

void TestAppButton::sizeAndFill() {
    m_host = std::make_unique<QWidget>();
    auto *row = new QHBoxLayout(m_host.get());
    auto *fixed = new AppButton(
        QStringLiteral("Fixed"), [] {}, AppButtonVariant::primary, false, 160, 40);
    auto *fill = new AppButton(
        QStringLiteral("Fill"), [] {}, AppButtonVariant::primary, false, AppButton::kFill, 48);
    row->addWidget(fixed);
    row->addWidget(fill);
    m_host->resize(600, 80);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QCOMPARE(fixed->size(), QSize(160, 40));
    QCOMPARE(fill->height(), 48);
    QVERIFY(fill->width() > 300);
    QVERIFY(fill->zoomEffect()->shadow());
    QCOMPARE(fill->zoomEffect()->shadow()->cornerRadius, 24.0);
}

void TestAppButton::keyboardActivates() {
    int presses = 0;
    AppButton button(QStringLiteral("Go"), [&presses] { ++presses; });
    button.resize(200, 48);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QVERIFY(button.button()->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(button.button(), Qt::Key_Space);
    QCOMPARE(presses, 1);
}

void TestAppButton::looks() {
    m_host = std::make_unique<QWidget>();
    m_host->setObjectName(QStringLiteral("host"));
    m_host->setStyleSheet(QStringLiteral("#host { background: #2D3E44; }"));
    auto *column = new QVBoxLayout(m_host.get());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto addRow = [column](std::initializer_list<QWidget *> widgets) {
        auto *row = new QHBoxLayout;
        row->setSpacing(24);
        for (QWidget *w : widgets)
            row->addWidget(w);
        row->addStretch();
        column->addLayout(row);
    };
    auto *withIcon = new AppButton(
        QStringLiteral("PDF"), [] {}, AppButtonVariant::outline, false, 160, 40);
    withIcon->setIcon(squareIcon());
    auto *hovered = new AppButton(
        QStringLiteral("Hovered"), [] {}, AppButtonVariant::primary, false, 150, 48);
    addRow({new AppButton(
                QStringLiteral("Saqlash"), [] {}, AppButtonVariant::primary, false, 200, 48),
            new AppButton(
                QStringLiteral("Saving"), [] {}, AppButtonVariant::primary, true, 150, 48),
            hovered});
    addRow({withIcon, new AppButton(QStringLiteral("Excel"), {}, AppButtonVariant::outline, false, 160, 40),
            new AppButton(QStringLiteral("Disabled"), {}, AppButtonVariant::primary, false, 160, 40)});
    column->addWidget(new AppButton(
        QStringLiteral("Full width"), [] {}, AppButtonVariant::primary, false, AppButton::kFill, 48));
    m_host->resize(640, 240);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), hovered->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(hovered, &enter);
    QTest::qWait(400);
    grabTo(m_host.get(), QStringLiteral("app_buttons"));
}

QTEST_MAIN(TestAppButton)
#include "tst_app_button.moc"
