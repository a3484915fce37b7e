// Every page fits the console's window at its least size, in every interface language, and stays usable.
//
// Each row opens one page in its main state (support/fixtures/page_stage.h) in the console's own window, at its
// first and least size of 1000 x 800, in one language, and asks the width check (support/checks/width_check.h)
// whether any part of it is given less width than it needs or runs past the edge of a view that never
// scrolls sideways: such a part is cut in the real window. The same rows then ask whether what fits still
// serves: every text field has room for about eight characters, the columns keep their proportions, a
// table's header and rows share their column edges, and every conversation row shows a name and its
// last message. A failure names the page, the language and the parts, with their widths. No picture is
// taken, so all four languages are cheap.
//
// A row is a page, a language and, when the page must show records other than the stand-in's demo data,
// a step that changes those records before the page is built.

#include "core/services/libre_translate_client.h"
#include "core/services/translation_service.h"
#include "features/chat/presentation/widgets/chat_sidebar.h"
#include "fakes/fake_tile_source.h"
#include "fixtures/long_values.h"
#include "fixtures/page_stage.h"
#include "standin/standin_products.h"
#include "standin/standin_state.h"
#include "checks/width_check.h"

#include <QListView>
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

// The columns that share a row in fixed proportions: the page, the two parts and their shares.
struct Proportion {
    const char *page;
    const char *first;
    const char *second;
    int a;
    int b;
};
const Proportion kProportions[] = {
    {"profile", "profileLeftPart", "profileRightPart", 3, 2},
    {"company_details", "shopDetailsLeft", "shopDetailsRight", 2, 1},
    {"add_product", "productAddMediaPanel", "productAddFormPanel", 1, 1},
    {"edit_product", "productEditMediaPanel", "productEditFormPanel", 1, 1},
};

// Every conversation row of a shown list that does not draw its customer's name (more than a letter or
// two) and a preview of its last message.
QStringList mutedConversations(QWidget *window) {
    QStringList faults;
    for (auto *list : window->findChildren<QListView *>(QStringLiteral("conversationList"))) {
        if (!list->isVisible())
            continue;
        QAbstractItemModel *model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QRect rect = list->visualRect(index);
            if (!rect.intersects(list->viewport()->rect()))
                continue;
            const auto layout = ConversationDelegate::layoutOf(rect, index);
            const QString name = index.data(ConversationListModel::NameRole).toString();
            const QString preview = index.data(ConversationListModel::PreviewRole).toString();
            // A name is drawn when it is whole or keeps a few letters before its ellipsis.
            const bool nameShown =
                layout.name == name || (layout.name.size() > 4 && layout.name.endsWith(QChar(0x2026)));
            // Every conversation with a last message shows a preview, also when that message has no text.
            const bool hasLast = !preview.isEmpty() ||
                                 !index.data(ConversationListModel::TimeRole).toString().isEmpty();
            const bool previewShown = !hasLast || !layout.preview.isEmpty();
            if (!nameShown || !previewShown)
                faults.append(QStringLiteral("the row of ") + name.left(24) + QStringLiteral(" draws \"") +
                              layout.name.left(24) +
                              QStringLiteral("\" and \"") + layout.preview + QStringLiteral("\" in ") +
                              QString::number(layout.nameBox.width()) + QStringLiteral(" pixels"));
        }
    }
    return faults;
}

// Five times the products, so that the warehouse's rows run past its panel and scroll beside their
// scroll bar.
void fillWithManyProducts(StandinState &state) {
    auto &area = state.area<StandinProductsState>();
    const QList<StandinProduct> once = area.products;
    for (int copy = 0; copy < 4; ++copy) {
        for (StandinProduct product : once) {
            product.record["id"] = area.nextProductId++;
            area.products.append(product);
        }
    }
}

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
    // The warehouse with more rows than its panel holds: the header leaves the scroll bar's width too.
    for (const auto &[code, locale] : {kLanguages.at(0), kLanguages.at(2)})
        rows.append({QStringLiteral("warehouse/") + QString::fromLatin1(code) + QStringLiteral("/many_rows"),
                     *PageStage::find(QStringLiteral("warehouse")), locale, fillWithManyProducts});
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
        QVERIFY(open(row));
        QWidget *window = stage.f.window.get();
        QStringList cut;
        for (const WidthFault &fault : widthFaults(window))
            cut.append(fault.text());
        for (const auto &[prefix, reason] : kKnownFaults) {
            if (row.name.startsWith(prefix))
                QEXPECT_FAIL("", reason, Abort);
        }
        QVERIFY2(cut.isEmpty(),
                 qPrintable(row.name + QStringLiteral(" does not fit its window of ") +
                            QString::number(window->width()) + QStringLiteral(" pixels: ") +
                            cut.join(QStringLiteral("; "))));
        // What fits must still serve.
        QStringList faults = crampedFields(window) + driftingColumns(window) + mutedConversations(window);
        for (const Proportion &proportion : kProportions) {
            if (row.name.startsWith(QString::fromLatin1(proportion.page) + u'/')) {
                const QString fault =
                    proportionFault(window, QString::fromLatin1(proportion.first),
                                    QString::fromLatin1(proportion.second), proportion.a, proportion.b);
                if (!fault.isEmpty())
                    faults.append(fault);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(row.name + QStringLiteral(" is not usable at ") +
                                              QString::number(window->width()) + QStringLiteral(" pixels: ") +
                                              faults.join(QStringLiteral("; "))));
    }

private:
    // Opens a row's page in the console's window at its least size; false when it does not get there.
    bool open(const WidthRow &row) {
        stage.locale = row.locale;
        stage.f.prepareRecords = row.records;
        if (row.records)
            TranslationService::instance().setTranslator(std::make_shared<EchoTranslator>());
        FakeTileSource::install();
        QWidget *ready = row.build(stage);
        if (!ready) {
            qWarning().noquote() << row.name << ": the page did not reach its main state";
            return false;
        }
        if (stage.f.window->size() != PageStage::kWindowSize) {
            qWarning().noquote() << row.name << ": the window is" << stage.f.window->size();
            return false;
        }
        return true;
    }
};

QTEST_MAIN(TestPageWidths)
#include "tst_page_widths.moc"
