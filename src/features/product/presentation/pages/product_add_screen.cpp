#include "features/product/presentation/pages/product_add_screen.h"

#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/media_uploader.h"
#include "core/widgets/success_feedback_overlay.h"
#include "features/product/presentation/provider/product_provider.h"
#include "features/product/presentation/widgets/category_dropdown.h"
#include "features/product/presentation/widgets/product_form_parts.h"
#include "i18n/translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

ProductAddScreen::ProductAddScreen(QWidget *parent)
    : ProductFormPage(parent)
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

void ProductAddScreen::formChanged(FormChange change) {
    if (change != FormChange::category)
        m_mediaChanged = true;
    _updateState();
}

void ProductAddScreen::storeTexts() {
    if (m_form)
        m_texts = formTexts();
}

void ProductAddScreen::dropForm() {
    if (!m_form)
        return;
    // It may hold the sender of the change being handled: it goes once that is over.
    m_stack->removeWidget(m_form);
    m_form->hide();
    m_form->deleteLater();
    m_form = nullptr;
    forgetFormWidgets();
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
    m_button->setOnPressed(m_lastValid ? std::function<void()>([self] {
        if (self)
            startDetached(self->_submitProduct(), QStringLiteral("Publishing a product"));
    })
                                        : std::function<void()>());
}

bool ProductAddScreen::_isFormValid() {
    // Every field is checked, so each one that fails shows its message.
    bool valid = true;
    for (AppInput *input : formInputs())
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
    title->setProperty("textStyle", QStringLiteral("pageTitle"));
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
    buildFormBody(panels, form,
                  {QStringLiteral("productAdd"), true, true, texts.publishProduct, 200,
                   QStringLiteral("productPublish")},
                  m_texts);
    m_category->setOnRefresh([self] {
        if (self)
            startDetached(self->m_provider.fetchCategories(), QStringLiteral("Loading the categories"));
    });
    for (AppInput *input : formInputs()) {
        connect(input, &AppInput::textChanged, this, [this] {
            storeTexts();
            _updateState();
        });
    }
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
    const bool ok = co_await m_provider.addProduct(m_texts.name, m_categoryId.value_or(0), m_texts.price,
                                                   m_texts.quantity, m_texts.description, m_texts.phone,
                                                   m_photos, m_video);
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
    m_texts = {};
    // A form that stayed on screen is built anew, so no field keeps a message of the old values.
    dropForm();
    m_photos.clear();
    m_video.reset();
    m_categoryId.reset();
    m_mediaChanged = true;
    _updateState();
}
