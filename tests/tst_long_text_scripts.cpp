// Surfaces by scripts: the review page's description, the company page's description and address, the
// whole-text dialog, the chat's translation dialog and a bubble, each with family emoji, letters under 20
// combining marks, Arabic with numbers, Chinese and prose of 1,000,000 characters (the whole-text dialog
// also with prose as long as the largest reply): no turn of the event loop while the surface opens,
// scrolls to its end and back and is resized passes the bound.

#include "fixtures/app_fixture.h"
#include "checks/turn_probe.h"
#include "fixtures/long_texts.h"
#include "core/services/api_service.h"
#include "core/widgets/text/text_dialog.h"
#include "core/widgets/text/wrap_label.h"
#include "features/chat/presentation/widgets/chat_dialogs.h"
#include "features/chat/presentation/widgets/message_list.h"
#include "features/chat/presentation/widgets/message_list_model.h"
#include "features/moderator/presentation/pages/moderator_product_detail_screen.h"
#include "features/stats/presentation/pages/shop_details_screen.h"
#include "standin/standin_companies.h"
#include "standin/standin_state.h"
#include "checks/test_pictures.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

using LongTexts::scriptText;
using LongTexts::Window;

// The scroll bar of the longest scroll in `widget`.
QScrollBar *longestScroll(QWidget *widget) {
    QScrollBar *longest = nullptr;
    for (QScrollBar *bar : widget->findChildren<QScrollBar *>()) {
        if (bar->orientation() == Qt::Vertical && bar->isVisible() &&
            (!longest || bar->maximum() > longest->maximum()))
            longest = bar;
    }
    return longest;
}

} // namespace

class TestLongTextScripts : public QObject {
    Q_OBJECT

private slots:
    // Each surface with each script: opening it, scrolling to its end and back, and resizing it keep
    // every turn of the event loop short, however long the text and whatever its script.
    void everyScriptKeepsEveryTurnShort_data() {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("script");
        QTest::addColumn<qsizetype>("length");
        for (const char *surface :
             {"review description", "company description", "company address", "whole text", "translation", "bubble"})
            for (const char *script : {"emoji", "marks", "arabic", "chinese", "prose"})
                QTest::addRow("%s, %s", surface, script)
                    << QString::fromLatin1(surface) << QString::fromLatin1(script) << qsizetype(1000000);
        // As long as the largest reply the service may send.
        QTest::newRow("whole text, prose of the reply cap")
            << QStringLiteral("whole text") << QStringLiteral("prose") << qsizetype(ApiService::kReplyLimit);
    }
    void everyScriptKeepsEveryTurnShort() {
        QFETCH(QString, surface);
        QFETCH(QString, script);
        QFETCH(qsizetype, length);
        // What one turn may take at most in this build on a busy machine: about 1 s in a release build;
        // the text laid out whole takes tens of seconds to minutes.
        constexpr qint64 kLongestTurnMs = 6000;
        const QString value = scriptText(script, length);
        QString picture = QStringLiteral("long_script_") + QString::fromLatin1(QTest::currentDataTag());
        picture.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));

        std::unique_ptr<AppFixture> app;
        std::unique_ptr<Window> window;
        QWidget *top = nullptr;
        std::unique_ptr<TurnProbe> probe;
        if (surface.startsWith(QLatin1String("company"))) {
            app = std::make_unique<AppFixture>();
            int profileId = 0;
            const char *key = surface.endsWith(QLatin1String("address")) ? "address" : "description";
            app->prepareRecords = [&](StandinState &state) {
                StandinCompany &company = state.area<StandinCompaniesState>().companies.front();
                profileId = company.profileId;
                company.detail[key] = value.toStdString();
            };
            app->startSignedIn(AppFixture::Role::seller, MenuPage::statistika);
            top = app->window.get();
            probe = std::make_unique<TurnProbe>();
            app->sidebar().goToShopDetail(profileId);
            QTRY_VERIFY(app->menuPage<ShopDetailsScreen>() && app->menuPage<ShopDetailsScreen>()->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT([&] {
                for (WrapLabel *label : app->menuPage<ShopDetailsScreen>()->findChildren<WrapLabel *>())
                    if (label->text() == value && label->isVisible())
                        return true;
                return false;
            }(), 60000);
        } else if (surface == QLatin1String("review description")) {
            app = std::make_unique<AppFixture>();
            app->startSignedIn(AppFixture::Role::moderator);
            top = app->window.get();
            Json record = {{"id", 987654}, {"name", "Uzun tavsif"}, {"price", 1000}, {"quantity", 1}};
            record["description"] = value.toStdString();
            const Product product = Product::fromJson(record);
            probe = std::make_unique<TurnProbe>();
            auto *page = new ModeratorProductDetailScreen(product);
            app->nav->pushPage(page);
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 60000);
            WrapLabel *label = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((label = page->findChild<WrapLabel *>(QStringLiteral("productReviewDescription"))) &&
                                         label->isVisible(),
                                     60000);
            QVERIFY(label->width() < top->width());
        } else {
            window = std::make_unique<Window>(1000);
            top = &window->widget;
            QVERIFY(window->show());
            probe = std::make_unique<TurnProbe>();
            if (surface == QLatin1String("whole text")) {
                TextDialog::open(top, QStringLiteral("wholeText"), QStringLiteral("Tavsif"),
                                 {{value, QStringLiteral("wholeTextValue"), QStringLiteral("color: white; font-size: 14pt;")}},
                                 QStringLiteral("Yopish"));
            } else if (surface == QLatin1String("translation")) {
                ChatDialogs::openTranslationResult(top, QStringLiteral("Rus"), value, value);
            } else {
                auto *column = new QVBoxLayout(top);
                column->setContentsMargins(0, 0, 0, 0);
                auto *list = new MessageList(top);
                column->addWidget(list);
                MessageRow row;
                row.id = QStringLiteral("m1");
                row.text = value;
                row.timeText = QStringLiteral("12:30");
                list->setMessages({row}, false);
                QTRY_VERIFY_WITH_TIMEOUT(!list->bubbleRect(0).isEmpty(), 60000);
            }
            if (surface != QLatin1String("bubble")) {
                WrapLabel *shown = nullptr;
                QTRY_VERIFY((shown = top->findChild<WrapLabel *>()) && shown->isVisible());
                QCOMPARE(shown->text().size(), value.size());
                QVERIFY(!shown->isElided());
            }
        }
        QTest::qWait(50);
        QVERIFY(grabTo(top, picture));
        // To the end, back to the start, and a narrower window.
        QScrollBar *bar = longestScroll(top);
        if (bar) {
            bar->setValue(bar->maximum());
            QTest::qWait(50);
            if (length <= 1000000)
                QVERIFY(grabTo(top, picture + QStringLiteral("_end")));
            bar->setValue(0);
            QTest::qWait(50);
        }
        top->resize(top->width() - 200, top->height());
        QTest::qWait(50);
        const qint64 longest = probe->longest();
        qInfo("longest turn: %lld ms", longest);
        QVERIFY2(longest < kLongestTurnMs, qPrintable(QString::number(longest) + QStringLiteral(" ms")));
        if (app)
            app->stop();
    }
};

QTEST_MAIN(TestLongTextScripts)
#include "tst_long_text_scripts.moc"
