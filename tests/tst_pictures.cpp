// Pictures of every page, each compared with its reference picture.
//
// Each row builds one page in its main state, as a user sees it (support/fixtures/page_stage.h), in Uzbek or in
// Russian (the longest labels): the offscreen platform, the console's own window at its first and least
// size of 1000 x 800, the stand-in's demo data dated from one fixed moment, the interface's clock fixed to the
// same moment and its animations frozen and run to their end. The grab must match the reference within
// a tolerance for anti-aliasing (PictureTolerance: a share of pixels off by more than a small step per
// channel). On a mismatch the actual picture and a map of the differences (off pixels in red) are saved
// in the test output folder (ZARN_TEST_OUTPUT) under pictures/, and the failure names both.
//
// The references are tests/pictures/<language>/<page>.png. A reference changes only in a commit that
// means to change that page's look. To rewrite references:
//     tests/scripts/update_pictures.sh                 every page
//     tests/scripts/update_pictures.sh chat login      only these pages, in both languages
//     tests/scripts/update_pictures.sh ru/chat         one row (the rows' names)
// which runs this program with ZARN_UPDATE_PICTURES=1 (the same by hand: ZARN_UPDATE_PICTURES=1
// tst_pictures pictures:ru/chat). Look at every picture it writes before committing it. Whether every
// page fits its window in each of the four languages is the width check's (tst_page_widths.cpp).

#include "core/widgets/media/network_image_view.h"
#include "core/widgets/looks/shimmer_block.h"
#include "fakes/fake_tile_source.h"
#include "fixtures/page_stage.h"
#include "checks/picture_check.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <ctime>

using namespace std::chrono_literals;

namespace {
QString referenceFolder() {
    return QStringLiteral(ZARN_PICTURES_DIR);
}
bool updating() {
    return qEnvironmentVariableIntValue("ZARN_UPDATE_PICTURES") == 1;
}

// Whether some visible part of the window still waits for its content.
bool stillLoading(QWidget *window) {
    // A picture shown only once it is there (a company's logo) is waited for while it is asked for.
    for (NetworkImageView *image : window->findChildren<NetworkImageView *>()) {
        if (image->state() == NetworkImageView::State::loading && (image->isVisible() || image->isRequested()))
            return true;
    }
    for (ShimmerBlock *block : window->findChildren<ShimmerBlock *>()) {
        if (block->isVisible())
            return true;
    }
    return false;
}

// The languages the pictures are kept in: the base language and the one with the longest labels.
const QList<std::pair<const char *, AppLocale>> kLanguages{{"uz", AppLocale::uz}, {"ru", AppLocale::ru}};
} // namespace

class TestPictures : public QObject {
    Q_OBJECT
    PageStage stage;
    AppFixture &f = stage.f;

    // The window once nothing in it moves any more: animations run to their end (a turning spinner
    // stops at the same angle every time), content loaded, two grabs in a row the same.
    QImage stillPicture() {
        QImage previous;
        for (int round = 0; round < 40; ++round) {
            AppClock::advanceAnimations(1h);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(round == 0 ? 50 : 25);
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus(); // no caret, no focus rim
            AppClock::advanceAnimations(1h);
            const QImage shot = f.window->grab().toImage();
            if (!stillLoading(f.window.get()) && shot == previous)
                return shot;
            previous = shot;
        }
        return previous;
    }

private slots:
    void initTestCase() {
        qputenv("TZ", "UTC"); // message times show in local time
        tzset();
        QCursor::setPos(QPoint(-100, -100)); // no hover anywhere
        AppClock::freezeAnimations();
        AppClock::setFixedNow(PageStage::kMoment());
        f.demoEpoch = PageStage::kMoment();
    }
    void cleanupTestCase() {
        AppClock::thawAnimations();
        AppClock::setFixedNow({});
    }
    void cleanup() { stage.stop(); }

    void pictures_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("language");
        for (int l = 0; l < kLanguages.size(); ++l) {
            for (int i = 0; i < PageStage::pages().size(); ++i) {
                QTest::addRow("%s/%s", kLanguages[l].first, PageStage::pages()[i].name) << i << l;
            }
        }
    }

    void pictures() {
        QFETCH(int, index);
        QFETCH(int, language);
        const QString name = QString::fromLatin1(kLanguages[language].first) + QStringLiteral("/") +
                             QString::fromLatin1(PageStage::pages()[index].name);
        stage.locale = kLanguages[language].second;
        FakeTileSource::install(); // drawn map tiles, the same on every run
        QWidget *ready = PageStage::pages()[index].build(stage);
        QVERIFY2(ready, qPrintable(name + QStringLiteral(": the page did not reach its main state")));
        QCOMPARE(f.window->size(), PageStage::kWindowSize);
        const QImage actual = stillPicture();

        const QString reference = referenceFolder() + QStringLiteral("/") + name + QStringLiteral(".png");
        if (updating()) {
            QVERIFY2(savePicture(actual, reference), qPrintable(reference));
            qInfo().noquote() << "wrote" << QDir(QStringLiteral(ZARN_SOURCE_DIR)).relativeFilePath(reference);
            return;
        }
        const QImage expected(reference);
        QVERIFY2(!expected.isNull(),
                 qPrintable(QStringLiteral("no reference picture ") + name +
                            QStringLiteral(".png: run tests/scripts/update_pictures.sh ") + name));
        const PictureTolerance tolerance;
        const PictureDifference difference = comparePictures(actual, expected, tolerance.step);
        if (difference.within(tolerance))
            return;
        const QString output = QString::fromLocal8Bit(qgetenv("ZARN_TEST_OUTPUT"));
        const QString folder = (output.isEmpty() ? QDir::tempPath() : output) + QStringLiteral("/pictures/");
        const QString actualPath = folder + name + QStringLiteral(".actual.png");
        const QString diffPath = folder + name + QStringLiteral(".diff.png");
        savePicture(actual, actualPath);
        if (difference.sameSize)
            savePicture(difference.map, diffPath);
        QFAIL(qPrintable(
            name + QStringLiteral(": the picture differs from its reference: ") +
            (difference.sameSize
                 ? QString::number(difference.offPixels) + QStringLiteral(" pixels (") +
                       QString::number(difference.share() * 100, 'f', 2) + QStringLiteral(" %, allowed ") +
                       QString::number(tolerance.share * 100, 'f', 2) +
                       QStringLiteral(" %) off by more than ") + QString::number(tolerance.step) +
                       QStringLiteral(", largest step ") + QString::number(difference.largestStep)
                 : QStringLiteral("its size is ") + QString::number(expected.width()) +
                       QStringLiteral(" x ") + QString::number(expected.height())) +
            QStringLiteral("; actual picture ") + actualPath +
            (difference.sameSize ? QStringLiteral(", differences ") + diffPath : QString())));
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
