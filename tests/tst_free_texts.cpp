// Free text that a page shows whole, as a moderator reads it: a product's description of 10,000 letters
// on the review page is laid out to its end; one of 200,000 shows its start, and the whole text is a
// click away. Scrolled into a long description whose heights were estimated, the lines read stay put
// while the heights are corrected. The profile review's address shows whole, as on the company page.
// A bubble of family emoji and the whole of 100,000 units of them draw no replacement glyph.

#include "fixtures/app_fixture.h"
#include "fixtures/long_texts.h"
#include "core/router/navigator.h"
#include "core/widgets/text/text_layout.h"
#include "core/widgets/text/wrap_label.h"
#include "features/moderator/presentation/pages/moderator_product_detail_screen.h"
#include "features/moderator/presentation/pages/moderator_profile_detail_screen.h"
#include "standin/standin_companies.h"
#include "standin/standin_state.h"
#include "checks/test_pictures.h"

#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using LongTexts::kFamily;
using LongTexts::repeated;
using LongTexts::scriptText;
using LongTexts::unbroken;

// Whether a glyph of `runs` is the font's mark of a character it cannot draw (glyph 0) or the
// replacement character.
bool drawsAReplacement(const QList<QGlyphRun> &runs) {
    for (const QGlyphRun &run : runs) {
        const QList<quint32> replacement = run.rawFont().glyphIndexesForString(QString(QChar(0xFFFD)));
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0 || (!replacement.isEmpty() && replacement.first() != 0 && glyph == replacement.first()))
                return true;
        }
    }
    return false;
}

// A free text's lengths: one laid out whole, one past the free-text cap.
void freeTextLengths() {
    QTest::addColumn<int>("length");
    QTest::newRow("10,000 letters") << 10000;
    QTest::newRow("200,000 letters") << 200000;
}

// The moderator's review page of a product with `description`, opened over the signed-in console.
ModeratorProductDetailScreen *openReview(AppFixture &app, const QString &description) {
    Json record = {{"id", 987654}, {"name", "Uzun tavsif"}, {"price", 1000}, {"quantity", 1}};
    record["description"] = description.toStdString();
    auto *page = new ModeratorProductDetailScreen(Product::fromJson(record));
    app.nav->pushPage(page);
    return page;
}

} // namespace

class TestFreeTexts : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::clipboard()->clear(); }

    // The moderator reads a product's description to its end: 10,000 letters are laid out whole; one
    // of 200,000 shows its start, and the whole text opens in the text dialog, where it can be copied.
    void reviewDescriptionShownWhole_data() {
        freeTextLengths();
    }
    void reviewDescriptionShownWhole() {
        QFETCH(int, length);
        const QString description = unbroken(length);
        AppFixture app;
        app.startSignedIn(AppFixture::Role::moderator);
        auto *page = openReview(app, description);
        QTRY_VERIFY(!page->isLoading());
        auto *label = page->findChild<WrapLabel *>(QStringLiteral("productReviewDescription"));
        QTRY_VERIFY(label && label->isVisible());
        QCOMPARE(label->text(), description);
        QVERIFY(label->width() < app.window->width());
        QVERIFY(grabTo(app.window.get(), QStringLiteral("long_text_review_") + QString::number(length)));
        auto *whole = page->findChild<QPushButton *>(QStringLiteral("wholeTextButton"));
        if (length <= TextLayout::kMaxFreeTextChars) {
            QVERIFY(!label->isElided());
            QVERIFY(!whole);
            // As high as the lines of the whole text need: more than the 4,000 letters a name shows.
            WrapLabel start(TextLayout::shownText(description));
            start.setStyleSheet(label->styleSheet());
            start.ensurePolished();
            QVERIFY(label->heightForWidth(label->width()) > 2 * start.heightForWidth(label->width()));
        } else {
            QVERIFY(label->isElided());
            QVERIFY(whole && whole->isVisible());
            QTest::mouseClick(whole, Qt::LeftButton);
            WrapLabel *shown = nullptr;
            QTRY_VERIFY((shown = app.window->findChild<WrapLabel *>(QStringLiteral("wholeTextValue"))));
            QTRY_VERIFY(shown->isVisible());
            QVERIFY(!shown->isElided());
            QVERIFY(grabTo(app.window.get(), QStringLiteral("long_text_review_dialog")));
            shown->setFocus();
            QTest::keySequence(shown, QKeySequence::SelectAll);
            QTest::keySequence(shown, QKeySequence::Copy);
            QCOMPARE(QApplication::clipboard()->text(), description);
            auto *close = app.window->findChild<QPushButton *>(QStringLiteral("wholeTextClose"));
            QVERIFY(close);
            close->click();
            QTRY_VERIFY(!app.window->findChild<WrapLabel *>(QStringLiteral("wholeTextValue")));
        }
        app.stop();
    }

    // Scrolled into the middle of a long description whose heights there were estimated, the lines the
    // moderator reads stay where they first showed while the heights around them are corrected.
    void correctedHeightsKeepTheReadersPlace() {
        // Prose, then Chinese and emoji (estimated from the start's measures, so far off), numbered so
        // that no two lines look alike.
        QString value = scriptText(QStringLiteral("prose"), 20000);
        for (int i = 0; value.size() < 1000000; ++i)
            value += QString::number(i) + QStringLiteral(" \u4F60\u597D\uFF0C\u8FD9\u4E2A\u4EA7\u54C1\u8FD8\u6709\u5417\uFF1F ") +
                     (i % 3 == 0 ? kFamily : QString());
        AppFixture app;
        app.startSignedIn(AppFixture::Role::moderator);
        auto *page = openReview(app, value);
        QTRY_VERIFY(!page->isLoading());
        WrapLabel *label = nullptr;
        QTRY_VERIFY((label = page->findChild<WrapLabel *>(QStringLiteral("productReviewDescription"))) &&
                    label->isVisible());
        QScrollArea *scroll = nullptr;
        for (QWidget *up = label; up && !scroll; up = up->parentWidget())
            scroll = qobject_cast<QScrollArea *>(up);
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        QTest::qWait(50);
        bar->setValue(bar->maximum() * 2 / 3);
        const QImage first = app.window->grab().toImage();
        QTest::qWait(300); // the margin is shaped and the heights corrected
        const QImage settled = app.window->grab().toImage();
        QVERIFY(grabTo(app.window.get(), QStringLiteral("long_text_readers_place")));
        // The lines in the viewport, without the scroll bar, whose handle follows the corrected height.
        const QRect lines(scroll->viewport()->mapTo(app.window.get(), QPoint()), scroll->viewport()->size());
        QCOMPARE(settled.copy(lines), first.copy(lines));
        app.stop();
    }

    // No character is drawn broken: the glyphs of a bubble of family emoji (as much as a bubble shows)
    // and of the whole of 100,000 units of them hold no replacement. Laid out in one run, the toolkit's
    // own cut of long runs fell inside a family.
    void familyEmojiDrawNoReplacement_data() {
        QTest::addColumn<qsizetype>("shown");
        QTest::newRow("a bubble") << TextLayout::kMaxShownChars;
        QTest::newRow("the whole of 100,000 units") << qsizetype(0);
    }
    void familyEmojiDrawNoReplacement() {
        QFETCH(qsizetype, shown);
        QFont font;
        font.setPointSize(14); // as a bubble
        TextLayout layout;
        layout.setText(repeated(kFamily, 100000));
        layout.setFont(font);
        layout.setMaxShownChars(shown);
        const qreal width = 600;
        const qreal height = layout.size(width).height();
        QVERIFY(height > 0);
        // Every part of the text, a view's height at a time.
        for (qreal top = 0; top < layout.size(width).height(); top += 800) {
            layout.prepareView(width, top, top + 800);
            const QList<QGlyphRun> runs = layout.glyphRuns(width, QRectF(0, top, width, 800));
            QVERIFY(!runs.isEmpty());
            QVERIFY2(!drawsAReplacement(runs), qPrintable(QStringLiteral("at ") + QString::number(top)));
        }
    }

    // The profile review's address is free text, as on the company page: one of 10,000 letters shows
    // whole; one past the free-text cap shows its start and the whole text is a click away.
    void profileReviewAddressShownWhole_data() {
        freeTextLengths();
    }
    void profileReviewAddressShownWhole() {
        QFETCH(int, length);
        const QString address = unbroken(length);
        AppFixture app;
        int profileId = 0;
        app.prepareRecords = [&](StandinState &state) {
            StandinCompany &company = state.area<StandinCompaniesState>().companies.front();
            profileId = company.profileId;
            company.detail["address"] = address.toStdString();
        };
        app.startSignedIn(AppFixture::Role::moderator);
        auto *page = new ModeratorProfileDetailScreen(profileId);
        app.nav->pushPage(page);
        QTRY_VERIFY(!page->isLoading());
        WrapLabel *label = nullptr;
        QTRY_VERIFY([&] {
            for (WrapLabel *value : page->findChildren<WrapLabel *>(QStringLiteral("profileReviewValue")))
                if (value->text() == address)
                    label = value;
            return label && label->isVisible();
        }());
        QVERIFY(label->width() < app.window->width());
        QVERIFY(grabTo(app.window.get(), QStringLiteral("long_text_profile_address_") + QString::number(length)));
        auto *whole = page->findChild<QPushButton *>(QStringLiteral("wholeTextButton"));
        if (length <= TextLayout::kMaxFreeTextChars) {
            QVERIFY(!label->isElided());
            QVERIFY(!whole);
        } else {
            QVERIFY(label->isElided());
            QVERIFY(whole && whole->isVisible());
            QTest::mouseClick(whole, Qt::LeftButton);
            WrapLabel *shown = nullptr;
            QTRY_VERIFY((shown = app.window->findChild<WrapLabel *>(QStringLiteral("wholeTextValue"))));
            QCOMPARE(shown->text(), address);
        }
        app.stop();
    }
};

QTEST_MAIN(TestFreeTexts)
#include "tst_free_texts.moc"
