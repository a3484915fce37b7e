// Every page fits the console's window at its least size, in every interface language.
//
// Each row opens one page in its main state (support/page_stage.h) in the console's own window, at its
// first and least size of 1000 x 800, in one language, and asks the width check (support/width_check.h)
// whether any part of it is given less width than it needs or runs past the edge of a view that never
// scrolls sideways: such a part is cut in the real window. A failure names the page, the language and
// the parts, with their widths. No picture is taken, so all four languages are cheap.
//
// A row is a page, a language and, when the page must show records other than the stand-in's demo data,
// a step that changes those records before the page is built.

#include "core/services/libre_translate_client.h"
#include "core/services/translation_service.h"
#include "fake_tile_source.h"
#include "long_values.h"
#include "page_stage.h"
#include "standin_state.h"
#include "width_check.h"

#include <QTest>

namespace {
// Gives every text back as it came, at once: the long names stay long in every language, and the rows
// do not wait for a translation service that is not there.
class EchoTranslator : public IMachineTranslator {
public:
    QCoro::Task<MachineTranslation> translate(QString text, QString) override {
        co_return MachineTranslation{true, text, {}};
    }
};

struct WidthRow {
    QString name;
    PageStage::Build build;
    AppLocale locale = AppLocale::uz;
    std::function<void(StandinState &)> records; // optional
};

const QList<std::pair<const char *, AppLocale>> kLanguages{
    {"uz", AppLocale::uz}, {"en", AppLocale::en}, {"ru", AppLocale::ru}, {"zh", AppLocale::zh}};

// Rows known not to fit yet, by the start of their names, with what cuts them (none now). A listed row
// that fits fails as an unexpected pass, so its entry goes with the mend.
const QList<std::pair<QString, const char *>> kKnownFaults{};

QList<WidthRow> widthRows() {
    QList<WidthRow> rows;
    // Every page with the demo data, in each language.
    for (const auto &[code, locale] : kLanguages) {
        for (const PageStage::Page &page : PageStage::pages())
            rows.append({QString::fromLatin1(page.name) + QStringLiteral("/") + QString::fromLatin1(code),
                         page.build,
                         locale,
                         {}});
    }
    // The pages that show the service's records, with the longest values those records allow (a word of
    // 200 characters, a time with microseconds and an offset, a long e-mail address): the page's width
    // never depends on its data.
    static const char *const kRecordPages[] = {
        "statistics",     "companies",     "company_details",  "warehouse",        "edit_product",
        "chat",           "profile",       "pending_products", "pending_profiles", "product_review",
        "profile_review", "delete_dialog", "company_photo",    "media_viewer"};
    for (const auto &[code, locale] : kLanguages) {
        for (const char *name : kRecordPages)
            rows.append({QString::fromLatin1(name) + QStringLiteral("/") + QString::fromLatin1(code) +
                             QStringLiteral("/long_values"),
                         *PageStage::find(QString::fromLatin1(name)), locale, fillWithLongValues});
    }
    return rows;
}
} // namespace

class TestPageWidths : public QObject {
    Q_OBJECT
    PageStage stage;

private slots:
    void initTestCase() {
        AppClock::setFixedNow(PageStage::kMoment());
        stage.f.demoEpoch = PageStage::kMoment();
    }
    void cleanupTestCase() { AppClock::setFixedNow({}); }
    void cleanup() {
        stage.stop();
        TranslationService::instance().setTranslator(std::make_shared<LibreTranslateClient>());
        TranslationService::instance().clearCacheForTests();
    }

    void fits_data() {
        QTest::addColumn<int>("index");
        const QList<WidthRow> rows = widthRows();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(qPrintable(rows[i].name)) << i;
    }

    void fits() {
        QFETCH(int, index);
        const WidthRow row = widthRows()[index];
        stage.locale = row.locale;
        stage.f.prepareRecords = row.records;
        if (row.records)
            TranslationService::instance().setTranslator(std::make_shared<EchoTranslator>());
        FakeTileSource::install();
        QWidget *ready = row.build(stage);
        QVERIFY2(ready, qPrintable(row.name + QStringLiteral(": the page did not reach its main state")));
        QCOMPARE(stage.f.window->size(), PageStage::kWindowSize);
        const QList<WidthFault> faults = widthFaults(stage.f.window.get());
        QStringList lines;
        for (const WidthFault &fault : faults)
            lines.append(fault.text());
        for (const auto &[prefix, reason] : kKnownFaults) {
            if (row.name.startsWith(prefix))
                QEXPECT_FAIL("", reason, Abort);
        }
        QVERIFY2(faults.isEmpty(),
                 qPrintable(row.name + QStringLiteral(" does not fit its window of ") +
                            QString::number(stage.f.window->width()) + QStringLiteral(" pixels: ") +
                            lines.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestPageWidths)
#include "tst_page_widths.moc"
