#include "features/product/presentation/pages/product_edit_screen.h"

#include "core/router/app_router.h"
#include "core/router/navigator.h"
#include "core/utils/app_colors.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/app_button.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/assets/app_resources.h"
#include "core/widgets/looks/busy_spinner.h"
#include "core/widgets/media_uploader.h"
#include "core/widgets/success_feedback_overlay.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "features/product/presentation/provider/product_provider.h"
#include "features/product/presentation/widgets/category_dropdown.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The page's ground: the glass colour, opaque.
QColor pageGround() {
    QColor ground = AppColors::glassBackground;
    ground.setAlpha(255);
    return ground;
}
} // namespace

ProductEditScreen::ProductEditScreen(const Product &product, QWidget *parent)
    : ProductFormPage(parent)
    , m_product(product) {
    AppResources::ensureLoaded();
    setObjectName(QStringLiteral("productEditScreen"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, pageGround());
    setPalette(palette);

    _loadInitialData();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    auto *holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    auto *spinnerBox = new QWidget(holder);
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    m_spinner = new BusySpinner(36, BusySpinner::Look::ring, spinnerBox);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(spinnerBox);
    m_body = buildBody();
    m_stack->addWidget(m_body);
    column->addWidget(holder, 1);

    connect(&m_provider, &ChangeNotifier::changed, this, &ProductEditScreen::build);
    build();
    QTimer::singleShot(0, this, [this] {
        startDetached(m_provider.fetchCategories(), QStringLiteral("Loading the categories"));
    });
}

ProductEditScreen::~ProductEditScreen() {
    if (!m_closedEmitted) {
        m_closedEmitted = true;
        emit closed(false);
    }
}

void ProductEditScreen::_loadInitialData() {
    m_categoryId = m_product.categoryId;
    m_existingImages = m_product.images;
    m_existingVideoUrl = m_product.videoUrl;
}

bool ProductEditScreen::isShowingSpinner() const {
    return m_stack->currentIndex() == 0;
}

QWidget *ProductEditScreen::buildTopBar() {
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("productEditTopBar"));
    bar->setFixedHeight(56);
    bar->setStyleSheet(
        QStringLiteral("#productEditTopBar { background: rgba(45, 62, 68, 102); border: none; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("productEditBack"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), 24, Qt::white));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setAccessibleName(t().shopDetails.back);
    back->setToolTip(t().shopDetails.back);
    back->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 8px; }"
                       "QToolButton:hover { background: rgba(255, 255, 255, 20); border-radius: 8px; }"));
    connect(back, &QToolButton::clicked, this, &ProductEditScreen::goBack);
    m_back = back;
    row->addWidget(back);
    auto *title = new QLabel(t().product.editProduct, bar);
    title->setObjectName(QStringLiteral("productEditTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 20pt; background: transparent;"));
    row->addWidget(title, 1);
    return bar;
}

QWidget *ProductEditScreen::buildBody() {
    const auto &texts = t().product;
    auto *scroll = transparentScroll(QStringLiteral("productEditBody"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("productEditContent"));
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(20, 20, 20, 20);
    auto *panels = new QHBoxLayout;
    panels->setSpacing(20);

    buildFormBody(panels, content,
                  {QStringLiteral("productEdit"), false, false, texts.save, 150, QStringLiteral("productSave")},
                  {m_product.name, m_product.price, QString::number(m_product.quantity), m_product.description,
                   m_product.sellerPhone});
    m_uploader->setOnExistingPhotoRemoved([this](const QVariantMap &entry) {
        if (!entry.contains(QStringLiteral("id")))
            return;
        const qint64 id = entry.value(QStringLiteral("id")).toLongLong();
        m_existingImages.removeIf([id](const ProductImage &image) { return image.id == id; });
        m_deletedImageIds.append(id);
        build();
    });
    m_category->setHint(texts.chooseCategory);
    QPointer<ProductEditScreen> self(this);
    m_button->setOnPressed([self] {
        if (self)
            startDetached(self->_updateProduct(), QStringLiteral("Saving a product"));
    });
    outer->addLayout(panels);
    outer->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void ProductEditScreen::formChanged(FormChange change) {
    // A new video, or none, replaces the server's.
    if (change == FormChange::video)
        m_existingVideoUrl.reset();
    build();
}

void ProductEditScreen::build() {
    if (m_provider.isLoading()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    m_stack->setCurrentIndex(1);
    m_category->setCategories(m_provider.categories(), m_categoryId);
    QList<QVariantMap> existing;
    for (const ProductImage &image : std::as_const(m_existingImages))
        existing.append({{QStringLiteral("id"), image.id}, {QStringLiteral("url"), image.url}});
    m_uploader->setMedia(m_photos, m_video, existing, m_existingVideoUrl);
}

QCoro::Task<> ProductEditScreen::_updateProduct() {
    if (m_provider.isLoading())
        co_return;
    QPointer<ProductEditScreen> self(this);
    const ProductFormTexts texts = formTexts();
    const bool ok = co_await m_provider.updateProduct(m_product.id, texts.name, m_categoryId.value_or(0),
                                                      texts.price, texts.quantity, texts.description,
                                                      texts.phone, m_photos, m_video, m_deletedImageIds);
    if (!self || !isVisible())
        co_return;
    if (ok) {
        leave(true);
        // The page beneath shows the dialog: the root navigator outlives this page.
        if (QWidget *root = AppRouter::rootNavigatorKey.data())
            SuccessFeedbackOverlay::show(root, t().product.updatedSuccessfully);
    } else {
        MessageHelper::showError(this, m_provider.message().value_or(t().product.error));
    }
}

void ProductEditScreen::goBack() {
    leave(false);
}

void ProductEditScreen::leave(bool saved) {
    if (!m_closedEmitted) {
        m_closedEmitted = true;
        emit closed(saved);
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->removePage(this);
}
