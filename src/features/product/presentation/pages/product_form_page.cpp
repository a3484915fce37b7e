#include "features/product/presentation/pages/product_form_page.h"

#include "core/providers/providers.h"
#include "core/utils/app_colors.h"
#include "core/utils/validators.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input.h"
#include "core/widgets/lists/flex_column.h"
#include "core/widgets/media_uploader.h"
#include "features/product/presentation/provider/product_provider.h"
#include "features/product/presentation/widgets/category_dropdown.h"
#include "features/product/presentation/widgets/product_form_parts.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ProductFormPage::ProductFormPage(QWidget *parent)
    : QWidget(parent)
    , m_provider(Providers::of<ProductProvider>()) {}

ProductFormPage::~ProductFormPage() = default;

namespace {
// One of the row's two columns: it holds its panel at the top and asks for no more than its least
// width, so the two columns share the row 1 : 1 whatever their panels hold.
void inColumn(QFrame *panel, QBoxLayout *panels, QWidget *owner, const QString &name) {
    auto *column = new FlexColumn(owner);
    column->setObjectName(name);
    auto *box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(panel);
    box->addStretch(1);
    panels->addWidget(column, 1);
}
} // namespace

void ProductFormPage::buildFormBody(QBoxLayout *panels, QWidget *owner, const FormLook &look,
                                    const ProductFormTexts &texts) {
    const auto &words = t().product;
    QFrame *left = ProductFormParts::panel(owner, look.namePrefix + QStringLiteral("MediaPanel"), look.glass);
    m_uploader = new MediaUploader(left);
    m_uploader->setOnPhotosChanged([this](const QList<PickedFile> &photos) {
        m_photos = photos;
        formChanged(FormChange::photos);
    });
    m_uploader->setOnVideoChanged([this](const std::optional<PickedFile> &video) {
        m_video = video;
        formChanged(FormChange::video);
    });
    left->layout()->addWidget(m_uploader);
    inColumn(left, panels, owner, look.namePrefix + QStringLiteral("MediaColumn"));

    QFrame *right = ProductFormParts::panel(owner, look.namePrefix + QStringLiteral("FormPanel"), look.glass);
    auto *fields = static_cast<QVBoxLayout *>(right->layout());
    // A checked field has its hint and its validator; an unchecked one neither.
    auto addInput = [&](AppInput *&slot, const QString &label, const QString &hint, int lines,
                        Validator validator, AppInputKeyboard keyboard, const QString &name,
                        const QString &value) {
        slot = look.checked ? new AppInput(label, hint, lines, std::move(validator), keyboard, right)
                            : new AppInput(label, {}, lines, {}, keyboard, right);
        slot->setObjectName(name);
        slot->setText(value);
        fields->addWidget(slot);
    };
    addInput(m_name, words.productName, words.nameHint, 1, Validators::required(words.enterProductName),
             AppInputKeyboard::text, QStringLiteral("productName"), texts.name);
    m_category = new CategoryDropdown(words.category, right);
    connect(m_category, &CategoryDropdown::chosen, this, [this](qint64 id) {
        m_categoryId = id;
        formChanged(FormChange::category);
    });
    fields->addWidget(m_category);
    addInput(m_price, words.price, words.priceHint, 1,
             Validators::compose(
                 {Validators::required(words.enterPrice), Validators::price(words.enterValidPrice)}),
             AppInputKeyboard::number, QStringLiteral("productPrice"), texts.price);
    addInput(m_quantity, words.quantity, words.quantityHint, 1,
             Validators::compose({Validators::required(words.enterQuantity),
                                  Validators::positiveNumber(words.enterPositiveNumber)}),
             AppInputKeyboard::number, QStringLiteral("productQuantity"), texts.quantity);
    addInput(m_description, words.description, words.descriptionHint, 4,
             Validators::required(words.enterDescription), AppInputKeyboard::text,
             QStringLiteral("productDescription"), texts.description);
    addInput(m_phone, words.contactPhone, words.phoneHint, 1, Validators::phone(words.enterValidPhone),
             AppInputKeyboard::phone, QStringLiteral("productPhone"), texts.phone);

    if (look.checked) {
        m_photoHint = new QLabel(words.uploadAtLeastOneImage, right);
        m_photoHint->setObjectName(QStringLiteral("productPhotoHint"));
        m_photoHint->setTextFormat(Qt::PlainText);
        m_photoHint->setStyleSheet(QStringLiteral("color: ") + AppColors::warningOrange.name() +
                                   QStringLiteral("; font-size: 12pt; background: transparent;"));
        m_photoHint->setContentsMargins(0, 0, 0, 10);
        fields->addWidget(m_photoHint);
    }
    fields->addSpacing(20);
    m_button = new AppButton(look.buttonText, {}, AppButtonVariant::primary, false,
                             ProductFormParts::buttonWidth(look.buttonText, look.buttonWidth), 48, right);
    m_button->setObjectName(look.buttonName);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_button);
    fields->addLayout(buttonRow);
    inColumn(right, panels, owner, look.namePrefix + QStringLiteral("FormColumn"));
}

ProductFormTexts ProductFormPage::formTexts() const {
    return {m_name->text(), m_price->text(), m_quantity->text(), m_description->text(), m_phone->text()};
}

QList<AppInput *> ProductFormPage::formInputs() const {
    return {m_name, m_price, m_quantity, m_description, m_phone};
}

void ProductFormPage::forgetFormWidgets() {
    m_name = m_price = m_quantity = m_description = m_phone = nullptr;
    m_category = nullptr;
    m_uploader = nullptr;
    m_button = nullptr;
    m_photoHint = nullptr;
}
