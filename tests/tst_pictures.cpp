// Pictures of every page, each compared with its reference in tests/pictures/<page>.png.
//
// Each row builds one page in its main state, as a user sees it: the offscreen platform, a window of
// 1000 x 800, the stand-in's demo data dated from one fixed moment, the interface's clock fixed to the
// same moment and its animations frozen and run to their end. The grab must match the reference within
// a tolerance for anti-aliasing (PictureTolerance: a share of pixels off by more than a small step per
// channel). On a mismatch the actual picture and a map of the differences (off pixels in red) are saved
// in the test output folder (ZARN_TEST_OUTPUT) under pictures/, and the failure names both.
//
// A reference changes only in a commit that means to change that page's look. To rewrite references:
//     tests/scripts/update_pictures.sh                 every page
//     tests/scripts/update_pictures.sh chat login      only these pages (the rows' names)
// which runs this program with ZARN_UPDATE_PICTURES=1 (the same by hand: ZARN_UPDATE_PICTURES=1
// tst_pictures pictures:chat). Look at every picture it writes before committing it.

#include "app_fixture.h"
#include "core/utils/co_wait_list.h"
#include "core/utils/detached.h"
#include "core/widgets/network_image_view.h"
#include "core/widgets/shimmer_block.h"
#include "core/widgets/success_feedback_overlay.h"
#include "fake_tile_source.h"
#include "features/auth/presentation/sign_out_flow.h"
#include "features/chat/presentation/pages/chat_screen.h"
#include "features/chat/presentation/provider/chat_provider.h"
#include "features/chat/presentation/widgets/chat_sidebar.h"
#include "features/home/presentation/pages/splash_screen.h"
#include "features/home/presentation/pages/splash_steps.h"
#include "features/moderator/presentation/pages/moderator_product_detail_screen.h"
#include "features/moderator/presentation/pages/moderator_profile_detail_screen.h"
#include "features/moderator/presentation/pages/pending_products_screen.h"
#include "features/moderator/presentation/pages/pending_profiles_screen.h"
#include "features/moderator/presentation/provider/moderator_navigation.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/pending_page_frame.h"
#include "features/product/data/product_service.h"
#include "features/product/presentation/pages/product_add_screen.h"
#include "features/product/presentation/pages/product_edit_screen.h"
#include "features/product/presentation/widgets/category_dropdown.h"
#include "features/profile/presentation/pages/settings_profile_screen.h"
#include "features/stats/presentation/pages/shop_details_screen.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "features/stats/presentation/widgets/company_card.h"
#include "features/stock/presentation/pages/stock_screen.h"
#include "i18n/translations.h"
#include "picture_check.h"
#include "standin_companies.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QListView>
#include <QTest>
#include <ctime>
#include <functional>

using namespace std::chrono_literals;

namespace {
const QSize kWindowSize(1000, 800);
// The moment every page is dated from: the demo data's "3 days ago", the chat's "today".
const QDateTime kMoment(QDate(2026, 3, 18), QTime(14, 30), Qt::UTC);

QString referenceFolder() {
    return QStringLiteral(ZARN_PICTURES_DIR);
}
bool updating() {
    return qEnvironmentVariableIntValue("ZARN_UPDATE_PICTURES") == 1;
}

// Whether some visible part of the window still waits for its content.
bool stillLoading(QWidget *window) {
    for (NetworkImageView *image : window->findChildren<NetworkImageView *>()) {
        if (image->isVisible() && image->state() == NetworkImageView::State::loading)
            return true;
    }
    for (ShimmerBlock *block : window->findChildren<ShimmerBlock *>()) {
        if (block->isVisible())
            return true;
    }
    return false;
}
} // namespace

class TestPictures : public QObject {
    Q_OBJECT
    AppFixture f;
    CoWaitList m_held; // splash steps that never end while the splash is pictured
    bool m_holding = false;

    using Build = std::function<QWidget *(TestPictures &)>; // the page's part to wait for; null: failed

    // ---- the pages ----

    QWidget *signedOut(const QString &path, const QVariantMap &data = {}) {
        f.start(QStringLiteral("/login"));
        if (path != QLatin1String("/login"))
            f.nav->push(path, data);
        return f.nav->currentPage();
    }

    QWidget *seller(MenuPage page) {
        f.startSignedIn(AppFixture::Role::seller, page);
        f.window->resize(kWindowSize);
        f.settle();
        return f.window.get();
    }

    template <typename Page> Page *shown() const {
        for (Page *page : f.window->findChildren<Page *>()) {
            if (page->isVisible())
                return page;
        }
        return nullptr;
    }

    QWidget *splash() {
        f.startSignedIn(AppFixture::Role::seller, MenuPage::statistika);
        // The first step done, the second under way for good.
        SplashSteps::registerStep(0, QStringLiteral("first"), []() -> QCoro::Task<> { co_return; });
        for (int i = 1; i < SplashSteps::kCount; ++i) {
            SplashSteps::registerStep(i, QStringLiteral("held"), [this]() -> QCoro::Task<> {
                while (m_holding)
                    co_await m_held.wait();
            });
        }
        m_holding = true;
        f.nav->go(QStringLiteral("/"));
        auto *page = f.page<SplashScreen>();
        if (!page ||
            !QTest::qWaitFor([page] { return page->statusText() == t().splash.loadingCompanies; }, 5000))
            return nullptr;
        return page;
    }

    QWidget *statistics() {
        seller(MenuPage::statistika);
        CompaniesProvider &companies = Providers::of<CompaniesProvider>();
        return QTest::qWaitFor([&] { return !companies.regions().isEmpty() && !companies.isLoading(); }, 5000)
                   ? f.window.get()
                   : nullptr;
    }

    QWidget *companyDetails() {
        seller(MenuPage::statistika);
        const auto &list = f.server->state().area<StandinCompaniesState>().companies;
        if (list.isEmpty())
            return nullptr;
        f.sidebar().goToShopDetail(list.first().profileId);
        return QTest::qWaitFor(
                   [this] {
                       return shown<ShopDetailsScreen>() &&
                              shown<ShopDetailsScreen>()->state() == QLatin1String("record");
                   },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    QWidget *companies() {
        seller(MenuPage::haridorlar);
        return QTest::qWaitFor([this] { return !f.window->findChildren<CompanyCard *>().isEmpty(); }, 5000)
                   ? f.window.get()
                   : nullptr;
    }

    QWidget *warehouse() {
        seller(MenuPage::zaxira);
        return QTest::qWaitFor(
                   [this] {
                       auto *page = shown<StockScreen>();
                       return page && !page->isLoading() && !page->filteredProducts().isEmpty();
                   },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    QWidget *addProduct() {
        seller(MenuPage::mahsulotQoshish);
        return QTest::qWaitFor(
                   [this] {
                       auto *page = shown<ProductAddScreen>();
                       return page && !page->isShowingPlaceholder();
                   },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    QWidget *editProduct() {
        seller(MenuPage::zaxira);
        ProductService service;
        const QList<Product> products = QCoro::waitFor(service.getProducts());
        if (products.isEmpty())
            return nullptr;
        f.nav->push(QStringLiteral("/product/add"),
                    {{QStringLiteral("product"), QVariant::fromValue(products.first())}});
        return QTest::qWaitFor(
                   [this] {
                       auto *page = f.page<ProductEditScreen>();
                       return page && !page->isShowingSpinner() &&
                              page->categoryField()->comboBox()->count() > 0;
                   },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    QWidget *chat() {
        f.startSignedIn(AppFixture::Role::seller, MenuPage::buyurtmalar);
        f.window->resize(kWindowSize);
        auto *page = shown<ChatScreen>();
        if (!page ||
            !QTest::qWaitFor([page] { return page->sidebar()->list()->model()->rowCount() == 3; }, 8000))
            return nullptr;
        f.settle();
        QListView *list = page->sidebar()->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          page->sidebar()->rowRect(QStringLiteral("12")).center());
        ChatProvider &chat = Providers::of<ChatProvider>();
        if (!QTest::qWaitFor([&] { return !chat.isLoading() && !chat.messages().isEmpty(); }, 5000))
            return nullptr;
        return f.window.get();
    }

    QWidget *profile() {
        seller(MenuPage::profilMalumotlari);
        return QTest::qWaitFor(
                   [this] {
                       auto *page = shown<SettingsProfileScreen>();
                       return page && !page->isShowingPlaceholder() && page->selectedDistrictId().has_value();
                   },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    QWidget *moderator(ModeratorMenuPage page) {
        ModeratorNavigation::currentPage().setValue(page);
        f.startSignedIn(AppFixture::Role::moderator);
        f.window->resize(kWindowSize);
        f.settle();
        if (page == ModeratorMenuPage::dashboard)
            return f.window.get();
        return QTest::qWaitFor(
                   [this] {
                       for (PendingPageFrame *frame : f.window->findChildren<PendingPageFrame *>()) {
                           if (frame->isVisible() && frame->shows() == PendingPageFrame::Shows::list)
                               return true;
                       }
                       return false;
                   },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    QWidget *productReview() {
        moderator(ModeratorMenuPage::dashboard);
        ModeratorProvider &provider = Providers::of<ModeratorProvider>();
        QCoro::waitFor(provider.fetchPendingProducts());
        const QList<Product> pending = provider.pendingProducts();
        auto chosen = std::find_if(pending.begin(), pending.end(),
                                   [](const Product &p) { return !p.images.isEmpty(); });
        if (chosen == pending.end())
            return nullptr;
        auto *page = new ModeratorProductDetailScreen(*chosen);
        f.nav->pushPage(page);
        return QTest::qWaitFor([page] { return !page->isLoading(); }, 5000) ? f.window.get() : nullptr;
    }

    QWidget *profileReview() {
        moderator(ModeratorMenuPage::dashboard);
        ModeratorProvider &provider = Providers::of<ModeratorProvider>();
        QCoro::waitFor(provider.fetchPendingProfiles());
        if (provider.pendingProfiles().isEmpty())
            return nullptr;
        auto *page = new ModeratorProfileDetailScreen(provider.pendingProfiles().first().profileId);
        f.nav->pushPage(page);
        return QTest::qWaitFor([page] { return !page->isLoading(); }, 5000) ? f.window.get() : nullptr;
    }

    // A confirmation dialog, as its page asks it; it stays open until the window goes.
    QWidget *dialogShown(const QString &name) {
        return QTest::qWaitFor(
                   [this, name] { return f.window->findChild<QWidget *>(name + QStringLiteral("Card")); },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    QWidget *signOutDialog() {
        seller(MenuPage::statistika);
        startDetached(SignOutFlow::run(f.window.get(), SignOutFlow::sellerTexts(), {}),
                      QStringLiteral("sign-out"));
        return dialogShown(MessageHelper::signOutLook().objectName);
    }

    QWidget *deleteDialog() {
        if (!warehouse())
            return nullptr;
        const auto &stock = t().stock;
        startDetached(MessageHelper::showConfirmDialog(shown<StockScreen>(), stock.delete_,
                                                       stock.deleteConfirm, stock.delete_),
                      QStringLiteral("delete"));
        return dialogShown(MessageHelper::ConfirmLook().objectName);
    }

    QWidget *successOverlay() {
        seller(MenuPage::mahsulotQoshish);
        AppClock::setScale(1000); // it stays while it is pictured
        SuccessFeedbackOverlay::show(f.window.get(), t().product.addedSuccessfully);
        return f.window.get();
    }

    QWidget *notice() {
        warehouse();
        AppClock::setScale(1000); // it stays while it is pictured
        MessageHelper::showError(f.window.get(), t().core.error);
        return QTest::qWaitFor([this] { return MessageHelper::currentNotice(f.window.get()); }, 5000)
                   ? f.window.get()
                   : nullptr;
    }

    // ---- the table ----

    static const QList<std::pair<const char *, Build>> &pages() {
        static const QList<std::pair<const char *, Build>> list{
            {"login", [](TestPictures &t) { return t.signedOut(QStringLiteral("/login")); }},
            {"register", [](TestPictures &t) { return t.signedOut(QStringLiteral("/register")); }},
            {"verify_code",
             [](TestPictures &t) {
                 return t.signedOut(QStringLiteral("/verify"),
                                    {{QStringLiteral("phone"), QStringLiteral("998901112233")}});
             }},
            {"forgot_password",
             [](TestPictures &t) { return t.signedOut(QStringLiteral("/forgot-password")); }},
            {"new_password",
             [](TestPictures &t) {
                 return t.signedOut(QStringLiteral("/forgot-password/reset"),
                                    {{QStringLiteral("phone"), QStringLiteral("998901112233")}});
             }},
            {"splash", [](TestPictures &t) { return t.splash(); }},
            {"statistics", [](TestPictures &t) { return t.statistics(); }},
            {"companies", [](TestPictures &t) { return t.companies(); }},
            {"company_details", [](TestPictures &t) { return t.companyDetails(); }},
            {"warehouse", [](TestPictures &t) { return t.warehouse(); }},
            {"add_product", [](TestPictures &t) { return t.addProduct(); }},
            {"edit_product", [](TestPictures &t) { return t.editProduct(); }},
            {"orders", [](TestPictures &t) { return t.seller(MenuPage::yangiBuyurtmaBilanIshlash); }},
            {"chat", [](TestPictures &t) { return t.chat(); }},
            {"finance", [](TestPictures &t) { return t.seller(MenuPage::hisobotlar); }},
            {"profile", [](TestPictures &t) { return t.profile(); }},
            {"password", [](TestPictures &t) { return t.seller(MenuPage::parolniAlmashtirish); }},
            {"moderator_dashboard",
             [](TestPictures &t) { return t.moderator(ModeratorMenuPage::dashboard); }},
            {"pending_products",
             [](TestPictures &t) { return t.moderator(ModeratorMenuPage::pendingProducts); }},
            {"pending_profiles",
             [](TestPictures &t) { return t.moderator(ModeratorMenuPage::pendingProfiles); }},
            {"product_review", [](TestPictures &t) { return t.productReview(); }},
            {"profile_review", [](TestPictures &t) { return t.profileReview(); }},
            {"sign_out_dialog", [](TestPictures &t) { return t.signOutDialog(); }},
            {"delete_dialog", [](TestPictures &t) { return t.deleteDialog(); }},
            {"success_overlay", [](TestPictures &t) { return t.successOverlay(); }},
            {"notice", [](TestPictures &t) { return t.notice(); }},
        };
        return list;
    }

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
        AppClock::setFixedNow(kMoment);
        f.demoEpoch = kMoment;
    }
    void cleanupTestCase() {
        AppClock::thawAnimations();
        AppClock::setFixedNow({});
    }
    void cleanup() {
        m_holding = false;
        m_held.wakeAll();
        f.stop();
        SplashSteps::clear();
        TileSource::setInstance(nullptr);
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::dashboard);
        AppClock::setScale(1.0);
    }

    void pictures_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < pages().size(); ++i)
            QTest::newRow(pages()[i].first) << i;
    }

    void pictures() {
        QFETCH(int, index);
        const QString name = QString::fromLatin1(pages()[index].first);
        FakeTileSource::install(); // drawn map tiles, the same on every run
        QWidget *ready = pages()[index].second(*this);
        QVERIFY2(ready, qPrintable(name + QStringLiteral(": the page did not reach its main state")));
        if (f.window->size() != kWindowSize) {
            f.window->resize(kWindowSize);
            f.settle();
        }
        // A page whose least width passes the window's is pictured at that width, as the window grows.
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
