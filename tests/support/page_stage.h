/*
 * Opens each page of the console in its main state for whole-page checks, all through the one
 * AppFixture held in f. A Page row pairs a name with a builder, and find looks a builder up by
 * name. Each builder starts the fixture signed out, as the seller or as the moderator, and drives
 * it to its page. Most then poll for up to a few seconds for the state the page is known by, and
 * return the window, or null on timeout. Some builders build on others (deleteDialog and notice on
 * warehouse, companyPhoto on companyDetails, mediaViewer on chat), so their waits add up. stop
 * must follow every build: it releases held splash steps and resets the process-wide settings the
 * builders change.
 */
#pragma once

// The pages of the console as a user reaches them, each in its main state, for the checks that look at
// whole pages (the pictures, the widths): a row names a page and the function that opens it through the
// application fixture, in the console's own window (console_frame.h), in the stage's language, with the
// stand-in's demo data and, when the caller gives one, a step that changes those records first
// (AppFixture::prepareRecords).

#include "app_fixture.h"
#include "core/utils/co_wait_list.h"
#include "core/utils/detached.h"
#include "core/widgets/full_screen_media_viewer.h"
#include "core/widgets/image_preview_dialog.h"
#include "core/widgets/location_picker_screen.h"
#include "core/widgets/network_image_view.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/success_feedback_overlay.h"
#include "fake_geolocator.h"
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
#include "features/stats/presentation/widgets/media_card.h"
#include "features/stock/presentation/pages/stock_screen.h"
#include "features/stock/presentation/widgets/date_range_picker.h"
#include "i18n/translations.h"
#include "standin_companies.h"
#include "standin_media.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QListView>
#include <QTest>
#include <functional>

// Holds the fixture, the language and the splash hold state. Builders change global instances and
// settings as well as f, so one stage runs one page at a time and stop runs between pages.
class PageStage {
public:
    // The size that seller, chat and moderator give the window, so pictures and width checks are
    // compared at one size. signedOut and splash leave the window at the fixture's own size.
    static constexpr QSize kWindowSize{1000, 800};

    AppFixture f;
    // The language that every start call passes. Change it before building to picture a page in
    // another language.
    AppLocale locale = AppLocale::uz;

    using Build = std::function<QWidget *(PageStage &)>; // the page's part to wait for; null: failed
    struct Page {
        const char *name;
        Build build;
    };

    // consoleFrame is set before any start call, so every page opens inside the console's own
    // window.
    PageStage() { f.consoleFrame = true; }

    // Every page of the console, and the dialogs and full-window views over them.
    static const QList<Page> &pages();
    // A linear search for the exact name over pages(). An unknown name gives nullopt rather than
    // an empty builder. For example, find("chat") returns the row whose builder calls chat().
    static std::optional<Build> find(const QString &name) {
        for (const Page &page : pages()) {
            if (name == QLatin1String(page.name))
                return page.build;
        }
        return std::nullopt;
    }

    // Ends the page's run: the window, the fixture and what the builders changed.
    void stop() {
        // m_holding is cleared and the waiters are woken first. Held splash steps then see false
        // and leave their loop, instead of staying suspended while f.stop tears the application
        // down.
        m_holding = false;
        m_held.wakeAll();
        f.stop();
        // Clearing prepareRecords lets the next run start from the unchanged demo data.
        f.prepareRecords = {};
        // These instances and settings live outside the fixture, so each is reset here: the splash
        // steps that splash registers, the tile source and geolocator instances, the moderator
        // page that moderator sets, and the clock scale that successOverlay and notice raise.
        SplashSteps::clear();
        TileSource::setInstance(nullptr);
        Geolocator::setInstance(nullptr);
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::dashboard);
        AppClock::setScale(1.0);
    }

    // Always starts at /login. Any other path is pushed on top with its data, as verify_code and
    // new_password do with a phone. It returns the current page rather than the window, and it
    // does not wait.
    QWidget *signedOut(const QString &path, const QVariantMap &data = {}) {
        f.start(QStringLiteral("/login"), {}, locale);
        if (path != QLatin1String("/login"))
            f.nav->push(path, data);
        return f.nav->currentPage();
    }

    // Starts signed in as the seller on the given menu page, resizes the window, then settles so
    // the layout follows the new size. It does not wait for data, so builders with loading content
    // add their own wait after it.
    QWidget *seller(MenuPage page) {
        f.startSignedIn(AppFixture::Role::seller, page, locale);
        f.window->resize(kWindowSize);
        f.settle();
        return f.window.get();
    }

    // Returns the first visible child of type Page, or null. Only a visible page counts, so a
    // built but hidden instance of the same type is never picked. The window must already exist.
    template <typename Page> Page *shown() const {
        for (Page *page : f.window->findChildren<Page *>()) {
            if (page->isVisible())
                return page;
        }
        return nullptr;
    }

    // Pictures the splash halfway through: step 0 finishes at once and every later step loops
    // while m_holding is true. The result is null if no SplashScreen appears, or if its status
    // text is not the loadingCompanies text within 5 seconds.
    QWidget *splash() {
        f.startSignedIn(AppFixture::Role::seller, MenuPage::statistika, locale);
        // The first step done, the second under way for good.
        SplashSteps::registerStep(0, QStringLiteral("first"), []() -> QCoro::Task<> { co_return; });
        for (int i = 1; i < SplashSteps::kCount; ++i) {
            SplashSteps::registerStep(i, QStringLiteral("held"), [this]() -> QCoro::Task<> {
                while (m_holding)
                    co_await m_held.wait();
            });
        }
        // The flag is set before navigating to "/", so the held steps block from their very first
        // check.
        m_holding = true;
        f.nav->go(QStringLiteral("/"));
        auto *page = f.page<SplashScreen>();
        if (!page ||
            !QTest::qWaitFor([page] { return page->statusText() == t().splash.loadingCompanies; }, 5000))
            return nullptr;
        return page;
    }

    // Waits until the companies provider has regions and has stopped loading. Only an empty region
    // list or a load that never ends gives null.
    QWidget *statistics() {
        seller(MenuPage::statistika);
        CompaniesProvider &companies = Providers::of<CompaniesProvider>();
        return QTest::qWaitFor([&] { return !companies.regions().isEmpty() && !companies.isLoading(); }, 5000)
                   ? f.window.get()
                   : nullptr;
    }

    // The first company of the demo data, or the first that has photos.
    QWidget *companyDetails(bool withPhotos = false) {
        seller(MenuPage::statistika);
        const auto &list = f.server->state().area<StandinCompaniesState>().companies;
        // With withPhotos false the predicate accepts the first company at once. With true,
        // companies whose detail has an empty images member are skipped.
        auto chosen = std::find_if(list.begin(), list.end(), [withPhotos](const StandinCompany &company) {
            return !withPhotos || !company.detail["images"].empty();
        });
        if (chosen == list.end())
            return nullptr;
        // Opens the company through the sidebar by its profileId, as a user would. The wait below
        // then needs the visible details page to report the "record" state.
        f.sidebar().goToShopDetail(chosen->profileId);
        return QTest::qWaitFor(
                   [this] {
                       return shown<ShopDetailsScreen>() &&
                              shown<ShopDetailsScreen>()->state() == QLatin1String("record");
                   },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    // Ready once the window holds at least one CompanyCard.
    QWidget *companies() {
        seller(MenuPage::haridorlar);
        return QTest::qWaitFor([this] { return !f.window->findChildren<CompanyCard *>().isEmpty(); }, 5000)
                   ? f.window.get()
                   : nullptr;
    }

    // Needs a visible StockScreen that has finished loading and still has at least one product
    // after its filters. deleteDialog, notice and dateRangePicker rely on that list.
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
        f.startSignedIn(AppFixture::Role::seller, MenuPage::buyurtmalar, locale);
        f.window->resize(kWindowSize);
        auto *page = shown<ChatScreen>();
        // Expects exactly 3 rows in the sidebar within 8 seconds. The settle before the click lets
        // rowRect measure the laid-out list, so the click lands on the centre of the row keyed
        // "12".
        if (!page ||
            !QTest::qWaitFor([page] { return page->sidebar()->list()->model()->rowCount() == 3; }, 8000))
            return nullptr;
        f.settle();
        QListView *list = page->sidebar()->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          page->sidebar()->rowRect(QStringLiteral("12")).center());
        ChatProvider &chat = Providers::of<ChatProvider>();
        // The conversation counts as open once the chat provider has stopped loading and holds at
        // least one message.
        if (!QTest::qWaitFor([&] { return !chat.isLoading() && !chat.messages().isEmpty(); }, 5000))
            return nullptr;
        return f.window.get();
    }

    // Waits for the placeholder to go and for a district to be selected, so the form shows its
    // loaded values.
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

    // The moderator page is set before the start call, so the console opens on it directly. The
    // dashboard returns at once. The pending pages wait for a visible PendingPageFrame that shows
    // its list.
    QWidget *moderator(ModeratorMenuPage page) {
        ModeratorNavigation::currentPage().setValue(page);
        f.startSignedIn(AppFixture::Role::moderator, MenuPage::statistika, locale);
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

    // Fetches the pending products with a blocking wait and picks the first one that has images.
    // It returns null if there is none. The detail screen is built here, pushed as a page, and
    // awaited until it stops loading.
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
        // Opens the first pending profile by its profileId. An empty queue gives null before any
        // page is pushed.
        auto *page = new ModeratorProfileDetailScreen(provider.pendingProfiles().first().profileId);
        f.nav->pushPage(page);
        return QTest::qWaitFor([page] { return !page->isLoading(); }, 5000) ? f.window.get() : nullptr;
    }

    // A confirmation dialog, as its page asks it; it stays open until the window goes.
    QWidget *dialogShown(const QString &name) {
        // The dialog is found by its object name, which is the given name followed by "Card",
        // anywhere under the window.
        return QTest::qWaitFor(
                   [this, name] { return f.window->findChild<QWidget *>(name + QStringLiteral("Card")); },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    QWidget *signOutDialog() {
        seller(MenuPage::statistika);
        // startDetached runs the sign-out flow without awaiting it. The flow stays suspended on
        // its dialog, which keeps the dialog on screen after this returns.
        startDetached(SignOutFlow::run(f.window.get(), SignOutFlow::sellerTexts(), {}),
                      QStringLiteral("sign-out"));
        return dialogShown(MessageHelper::signOutLook().objectName);
    }

    QWidget *deleteDialog() {
        if (!warehouse())
            return nullptr;
        const auto &stock = t().stock;
        // The stock texts give both the title and the confirm button as delete_. The dialog's
        // parent is the visible StockScreen that warehouse waited for.
        startDetached(MessageHelper::showConfirmDialog(shown<StockScreen>(), stock.delete_,
                                                       stock.deleteConfirm, stock.delete_),
                      QStringLiteral("delete"));
        return dialogShown(MessageHelper::ConfirmLook().objectName);
    }

    // Shows the overlay and returns at once, without any wait.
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
        // Ready once MessageHelper reports a current notice on the window.
        return QTest::qWaitFor([this] { return MessageHelper::currentNotice(f.window.get()); }, 5000)
                   ? f.window.get()
                   : nullptr;
    }

    // The location picker as the profile page opens it, the device's position found.
    QWidget *locationPicker() {
        // The fake is installed before profile() starts the application, so the picker can find
        // the device's position from it.
        FakeGeolocator::install();
        if (!profile())
            return nullptr;
        auto *picker = new LocationPickerScreen;
        f.nav->pushPage(picker);
        return QTest::qWaitFor([picker] { return !picker->isLoading(); }, 5000) ? f.window.get() : nullptr;
    }

    QWidget *companyNotFound() {
        seller(MenuPage::statistika);
        // This id is expected to be absent from the demo companies, so the details page should
        // settle in its "notFound" state.
        f.sidebar().goToShopDetail(987654321);
        return QTest::qWaitFor(
                   [this] {
                       return shown<ShopDetailsScreen>() &&
                              shown<ShopDetailsScreen>()->state() == QLatin1String("notFound");
                   },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    // A company's photo, opened from its thumbnail.
    QWidget *companyPhoto() {
        if (!companyDetails(true))
            return nullptr;
        // The media card appears after the details load, so it gets its own wait. A card with no
        // thumbnails gives null before openPhoto(0) is tried.
        if (!QTest::qWaitFor([this] { return shown<MediaCard>() != nullptr; }, 5000))
            return nullptr;
        auto *media = shown<MediaCard>();
        if (media->thumbnails().isEmpty())
            return nullptr;
        media->openPhoto(0);
        return QTest::qWaitFor(
                   [this] {
                       auto *view = f.window->findChild<RemotePhotoView *>();
                       // Any state other than loading counts, so a photo that failed also ends the
                       // wait.
                       return view && view->isVisible() && view->state() != RemotePhotoView::State::loading;
                   },
                   5000)
                   ? f.window.get()
                   : nullptr;
    }

    // A chat photo over the whole window.
    QWidget *mediaViewer() {
        if (!chat())
            return nullptr;
        auto *viewer = FullScreenMediaViewer::open(
            f.window.get(), QUrl(f.server->baseUrl().toString() + StandinMediaPaths::demoPhoto),
            QStringLiteral("image"));
        // Each poll moves frozen animations on by one second, so the viewer's motion can finish
        // while animations are held. The viewer is ready once no progress ring is visible and it
        // has stopped moving.
        const auto loaded = [viewer] {
            if (AppClock::animationsFrozen()) // the pictures hold the animations: the medium moves on
                AppClock::advanceAnimations(std::chrono::seconds(1));
            for (ProgressRing *ring : viewer->findChildren<ProgressRing *>()) {
                if (ring->isVisible())
                    return false;
            }
            return !viewer->isMoving();
        };
        return QTest::qWaitFor(loaded, 5000)
                   ? f.window.get()
                   : nullptr;
    }

    // The warehouse's date-range picker, opened again once a range is chosen: the chip shows the range.
    QWidget *dateRangePicker() {
        if (!warehouse())
            return nullptr;
        StockScreen *page = shown<StockScreen>();
        // Starts the page's own picker coroutine detached and waits for its card. It is called
        // twice: once to choose a range and once for the picture.
        const auto openCard = [this, page]() -> DateRangeCard * {
            startDetached(page->_pickDateRange(), QStringLiteral("date range"));
            if (!QTest::qWaitFor([this] { return shown<DateRangeCard>() != nullptr; }, 5000))
                return nullptr;
            return shown<DateRangeCard>();
        };
        DateRangeCard *card = openCard();
        if (!card)
            return nullptr;
        // The range is picked from kMoment, not the real date. Sixteen days back from 2026-03-18
        // gives the range 2026-03-02 to 2026-03-18.
        const QDate today = kMoment().date();
        card->chooseDay(today.addDays(-16));
        card->chooseDay(today);
        card->buttons()->button(QDialogButtonBox::Ok)->click();
        // A startDate in the page's filters shows that Ok applied the range. Only then is the card
        // reopened, so the chip shows the chosen range.
        if (!QTest::qWaitFor([page] { return page->filters().startDate.has_value(); }, 5000))
            return nullptr;
        return openCard() ? f.window.get() : nullptr;
    }

    // The moment every page is dated from: the demo data's "3 days ago", the chat's "today".
    static QDateTime kMoment() { return QDateTime(QDate(2026, 3, 18), QTime(14, 30), Qt::UTC); }

private:
    CoWaitList m_held; // splash steps that never end while the splash is shown
    // The condition the held splash steps loop on. splash sets it, and stop clears it before
    // waking them.
    bool m_holding = false;
};

inline const QList<PageStage::Page> &PageStage::pages() {
    // Built once, on the first call, as a function-local static. The lambdas capture nothing and
    // receive the stage by reference, so one list serves every stage. Row names are the keys that
    // find compares.
    static const QList<Page> list{
        {"login", [](PageStage &t) { return t.signedOut(QStringLiteral("/login")); }},
        {"register", [](PageStage &t) { return t.signedOut(QStringLiteral("/register")); }},
        {"verify_code",
         [](PageStage &t) {
             return t.signedOut(QStringLiteral("/verify"),
                                {{QStringLiteral("phone"), QStringLiteral("998901112233")}});
         }},
        {"forgot_password",
         [](PageStage &t) { return t.signedOut(QStringLiteral("/forgot-password")); }},
        {"new_password",
         [](PageStage &t) {
             return t.signedOut(QStringLiteral("/forgot-password/reset"),
                                {{QStringLiteral("phone"), QStringLiteral("998901112233")}});
         }},
        {"splash", [](PageStage &t) { return t.splash(); }},
        {"statistics", [](PageStage &t) { return t.statistics(); }},
        {"companies", [](PageStage &t) { return t.companies(); }},
        {"company_details", [](PageStage &t) { return t.companyDetails(); }},
        {"warehouse", [](PageStage &t) { return t.warehouse(); }},
        {"add_product", [](PageStage &t) { return t.addProduct(); }},
        {"edit_product", [](PageStage &t) { return t.editProduct(); }},
        {"orders", [](PageStage &t) { return t.seller(MenuPage::yangiBuyurtmaBilanIshlash); }},
        {"chat", [](PageStage &t) { return t.chat(); }},
        {"finance", [](PageStage &t) { return t.seller(MenuPage::hisobotlar); }},
        {"profile", [](PageStage &t) { return t.profile(); }},
        {"password", [](PageStage &t) { return t.seller(MenuPage::parolniAlmashtirish); }},
        {"moderator_dashboard",
         [](PageStage &t) { return t.moderator(ModeratorMenuPage::dashboard); }},
        {"pending_products",
         [](PageStage &t) { return t.moderator(ModeratorMenuPage::pendingProducts); }},
        {"pending_profiles",
         [](PageStage &t) { return t.moderator(ModeratorMenuPage::pendingProfiles); }},
        {"product_review", [](PageStage &t) { return t.productReview(); }},
        {"profile_review", [](PageStage &t) { return t.profileReview(); }},
        {"sign_out_dialog", [](PageStage &t) { return t.signOutDialog(); }},
        {"delete_dialog", [](PageStage &t) { return t.deleteDialog(); }},
        {"success_overlay", [](PageStage &t) { return t.successOverlay(); }},
        {"notice", [](PageStage &t) { return t.notice(); }},
        {"location_picker", [](PageStage &t) { return t.locationPicker(); }},
        {"placeholder", [](PageStage &t) { return t.seller(MenuPage::tolovKartalari); }},
        {"company_not_found", [](PageStage &t) { return t.companyNotFound(); }},
        {"company_photo", [](PageStage &t) { return t.companyPhoto(); }},
        {"media_viewer", [](PageStage &t) { return t.mediaViewer(); }},
        {"date_range_picker", [](PageStage &t) { return t.dateRangePicker(); }},
    };
    return list;
}
