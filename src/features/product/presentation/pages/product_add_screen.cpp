#include "features/product/presentation/pages/product_add_screen.h"

#include "core/providers/providers.h"
#include "core/utils/app_colors.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/utils/validators.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/media_uploader.h"
#include "core/widgets/success_feedback_overlay.h"
#include "features/product/presentation/provider/product_provider.h"
#include "features/product/presentation/widgets/category_dropdown.h"
#include "features/product/presentation/widgets/product_form_parts.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

ProductAddScreen::ProductAddScreen(QWidget *parent)
    : QWidget(parent)
    , m_provider(Providers::of<ProductProvider>())
    , m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("productAddScreen"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_placeholder = _buildShimmerLoading();
    m_stack->addWidget(m_placeholder);
    connect(&m_provider, &ChangeNotifier::changed, this, &ProductAddScreen::_updateState);
    build();
    // After the first frame: the categories, unless they are already there.
    QTimer::singleShot(0, this, [this] {
        startDetached(m_provider.fetchCategories(), QStringLiteral("Loading the categories"));
    });
}

ProductAddScreen::~ProductAddScreen() = default;

bool ProductAddScreen::isShowingPlaceholder() const {
    return m_stack->currentWidget() == m_placeholder;
}

void ProductAddScreen::_updateState() {
    if (m_buildScheduled)
        return;
    m_buildScheduled = true;
    QTimer::singleShot(0, this, &ProductAddScreen::build);
}

void ProductAddScreen::storeTexts() {
    if (!m_form)
        return;
    m_nameText = m_name->text();
    m_priceText = m_price->text();
    m_quantityText = m_quantity->text();
    m_descriptionText = m_description->text();
    m_phoneText = m_phone->text();
}

void ProductAddScreen::dropForm() {
    if (!m_form)
        return;
    // It may hold the sender of the change being handled: it goes once that is over.
    m_stack->removeWidget(m_form);
    m_form->hide();
    m_form->deleteLater();
    m_form = nullptr;
    m_name = m_price = m_quantity = m_description = m_phone = nullptr;
    m_category = nullptr;
    m_uploader = nullptr;
    m_publish = nullptr;
    m_photoHint = nullptr;
}

void ProductAddScreen::build() {
    m_buildScheduled = false;
    if (m_provider.isLoading()) {
        // The form leaves the screen; its values stay in the page's state.
        storeTexts();
        dropForm();
        m_stack->setCurrentWidget(m_placeholder);
        m_lastValid = false;
        return;
    }
    bool firstOnScreen = false;
    if (!m_form) {
        m_form = _buildForm();
        m_stack->addWidget(m_form);
        firstOnScreen = true;
    }
    m_stack->setCurrentWidget(m_form);

    const QList<ProductCategory> &categories = m_provider.categories();
    m_category->setCategories(categories, m_categoryId);
    m_category->setHint(categories.isEmpty() ? t().product.noCategories : t().product.chooseCategory);
    m_category->setRefreshVisible(categories.isEmpty());
    if (firstOnScreen || m_mediaChanged)
        m_uploader->setMedia(m_photos, m_video);
    m_mediaChanged = false;
    m_photoHint->setVisible(m_photos.isEmpty());

    m_lastValid = !firstOnScreen && _isFormValid();
    QPointer<ProductAddScreen> self(this);
    m_publish->setOnPressed(m_lastValid ? std::function<void()>([self] {
        if (self)
            startDetached(self->_submitProduct(), QStringLiteral("Publishing a product"));
    })
                                        : std::function<void()>());
}

bool ProductAddScreen::_isFormValid() {
    // Every field is checked, so each one that fails shows its message.
    bool valid = true;
    for (AppInput *input : {m_name, m_price, m_quantity, m_description, m_phone})
        valid = input->validate() && valid;
    return valid && m_categoryId.has_value() && !m_photos.isEmpty();
}

QWidget *ProductAddScreen::_buildForm() {
    const auto &texts = t().product;
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("productAddForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(texts.addProduct, form);
    title->setObjectName(QStringLiteral("productAddTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(
        QStringLiteral("color: white; font-size: 24pt; font-weight: bold; background: transparent;"));
    header->addWidget(title);
    header->addStretch(1);
    QPointer<ProductAddScreen> self(this);
    auto *refresh = new CustomRefreshButton([self]() -> QCoro::Task<> {
        if (self)
            startDetached(self->m_provider.fetchCategories(), QStringLiteral("Loading the categories"));
        co_return;
    });
    refresh->setObjectName(QStringLiteral("productAddRefresh"));
    header->addWidget(refresh);
    column->addLayout(header);
    column->addSpacing(20);

    auto *panels = new QHBoxLayout;
    panels->setSpacing(20);
    QFrame *left = ProductFormParts::panel(form, QStringLiteral("productAddMediaPanel"), true);
    m_uploader = new MediaUploader(left);
    m_uploader->setOnPhotosChanged([this](const QList<PickedFile> &photos) {
        m_photos = photos;
        m_mediaChanged = true;
        _updateState();
    });
    m_uploader->setOnVideoChanged([this](const std::optional<PickedFile> &video) {
        m_video = video;
        m_mediaChanged = true;
        _updateState();
    });
    left->layout()->addWidget(m_uploader);
    panels->addWidget(left, 1, Qt::AlignTop);

    QFrame *right = ProductFormParts::panel(form, QStringLiteral("productAddFormPanel"), true);
    auto *fields = static_cast<QVBoxLayout *>(right->layout());
    m_name = new AppInput(texts.productName, texts.nameHint, 1, Validators::required(texts.enterProductName));
    m_name->setObjectName(QStringLiteral("productName"));
    m_name->setText(m_nameText);
    fields->addWidget(m_name);
    m_category = new CategoryDropdown(texts.category, right);
    m_category->setOnRefresh([self] {
        if (self)
            startDetached(self->m_provider.fetchCategories(), QStringLiteral("Loading the categories"));
    });
    connect(m_category, &CategoryDropdown::chosen, this, [this](qint64 id) {
        m_categoryId = id;
        _updateState();
    });
    fields->addWidget(m_category);
    m_price = new AppInput(texts.price, texts.priceHint, 1,
                           Validators::compose({Validators::required(texts.enterPrice),
                                                Validators::price(texts.enterValidPrice)}),
                           AppInputKeyboard::number);
    m_price->setObjectName(QStringLiteral("productPrice"));
    m_price->setText(m_priceText);
    fields->addWidget(m_price);
    m_quantity = new AppInput(texts.quantity, texts.quantityHint, 1,
                              Validators::compose({Validators::required(texts.enterQuantity),
                                                   Validators::positiveNumber(texts.enterPositiveNumber)}),
                              AppInputKeyboard::number);
    m_quantity->setObjectName(QStringLiteral("productQuantity"));
    m_quantity->setText(m_quantityText);
    fields->addWidget(m_quantity);
    m_description = new AppInput(texts.description, texts.descriptionHint, 4,
                                 Validators::required(texts.enterDescription));
    m_description->setObjectName(QStringLiteral("productDescription"));
    m_description->setText(m_descriptionText);
    fields->addWidget(m_description);
    m_phone = new AppInput(texts.contactPhone, texts.phoneHint, 1, Validators::phone(texts.enterValidPhone),
                           AppInputKeyboard::phone);
    m_phone->setObjectName(QStringLiteral("productPhone"));
    m_phone->setText(m_phoneText);
    fields->addWidget(m_phone);
    for (AppInput *input : {m_name, m_price, m_quantity, m_description, m_phone}) {
        connect(input, &AppInput::textChanged, this, [this] {
            storeTexts();
            _updateState();
        });
    }

    m_photoHint = new QLabel(texts.uploadAtLeastOneImage, right);
    m_photoHint->setObjectName(QStringLiteral("productPhotoHint"));
    m_photoHint->setTextFormat(Qt::PlainText);
    m_photoHint->setStyleSheet(QStringLiteral("color: ") + AppColors::warningOrange.name() +
                               QStringLiteral("; font-size: 12pt; background: transparent;"));
    m_photoHint->setContentsMargins(0, 0, 0, 10);
    fields->addWidget(m_photoHint);
    fields->addSpacing(20);
    m_publish = new AppButton(texts.publishProduct, {}, AppButtonVariant::primary, false,
                              ProductFormParts::buttonWidth(texts.publishProduct, 200), 48, right);
    m_publish->setObjectName(QStringLiteral("productPublish"));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_publish);
    fields->addLayout(buttonRow);
    panels->addWidget(right, 1, Qt::AlignTop);
    column->addLayout(panels);
    column->addStretch(1);
    return form;
}

QWidget *ProductAddScreen::_buildShimmerLoading() {
    return ProductFormParts::shimmerLoading(this);
}

QCoro::Task<> ProductAddScreen::_submitProduct() {
    if (m_provider.isLoading())
        co_return;
    storeTexts();
    QPointer<ProductAddScreen> self(this);
    const bool ok =
        co_await m_provider.addProduct(m_nameText, m_categoryId.value_or(0), m_priceText, m_quantityText,
                                       m_descriptionText, m_phoneText, m_photos, m_video);
    if (!self || !isVisible())
        co_return;
    if (ok) {
        SuccessFeedbackOverlay::show(this, t().product.addedSuccessfully);
        _clearForm();
    } else {
        MessageHelper::showError(this, m_provider.message().value_or(t().product.error));
    }
}

void ProductAddScreen::_clearForm() {
    m_nameText.clear();
    m_priceText.clear();
    m_quantityText.clear();
    m_descriptionText.clear();
    m_phoneText.clear();
    // A form that stayed on screen is built anew, so no field keeps a message of the old values.
    dropForm();
    m_photos.clear();
    m_video.reset();
    m_categoryId.reset();
    m_mediaChanged = true;
    _updateState();
}
