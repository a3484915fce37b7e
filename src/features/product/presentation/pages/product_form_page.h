#pragma once

#include "core/services/picked_file.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class AppButton;
class AppInput;
class CategoryDropdown;
class MediaUploader;
class ProductProvider;
class QBoxLayout;
class QLabel;

// The five texts of the product form, in the order of its fields.
struct ProductFormTexts {
    QString name;
    QString price;
    QString quantity;
    QString description;
    QString phone;
};

// What the add and edit product pages share: the form body (the media uploader in the left panel; the
// name, category, price, quantity, description and contact phone one under the other in the right one,
// the page's button at its right end) and the category, photos and video picked on the page.
class ProductFormPage : public QWidget {
    Q_OBJECT
public:
    ~ProductFormPage() override;

    // The parts of the form on screen; null while there is none.
    AppInput *nameInput() const { return m_name; }
    AppInput *priceInput() const { return m_price; }
    AppInput *quantityInput() const { return m_quantity; }
    AppInput *descriptionInput() const { return m_description; }
    AppInput *phoneInput() const { return m_phone; }
    CategoryDropdown *categoryField() const { return m_category; }
    MediaUploader *uploader() const { return m_uploader; }

protected:
    // How a page's form looks. A checked form has a hint and a validator on every field and, under the
    // fields, the notice shown while no photo is picked; an unchecked one has neither.
    struct FormLook {
        QString namePrefix; // of the panels' object names
        bool glass;         // the console's glass panels, else panels with a thin white border
        bool checked;
        QString buttonText;
        int buttonWidth; // the least; wider when the text needs it
        QString buttonName;
    };
    // What the user changed through the form's own controls; the new value is stored already.
    enum class FormChange { category, photos, video };

    explicit ProductFormPage(QWidget *parent);

    // Builds the two panels into `panels`, the fields showing `texts`. The category's and the uploader's
    // changes are stored in the page and then reported to formChanged.
    void buildFormBody(QBoxLayout *panels, QWidget *owner, const FormLook &look, const ProductFormTexts &texts);
    // The page's answer to a change; this one does nothing, so a change reported while the page is being
    // taken down goes nowhere.
    virtual void formChanged(FormChange) {}
    // The texts as the fields hold them, untrimmed.
    ProductFormTexts formTexts() const;
    QList<AppInput *> formInputs() const;
    // Forgets the form's widgets once the page took its form off the screen.
    void forgetFormWidgets();

    ProductProvider &m_provider;
    std::optional<qint64> m_categoryId;
    QList<PickedFile> m_photos; // picked on this page
    std::optional<PickedFile> m_video;

    AppInput *m_name = nullptr;
    AppInput *m_price = nullptr;
    AppInput *m_quantity = nullptr;
    AppInput *m_description = nullptr;
    AppInput *m_phone = nullptr;
    CategoryDropdown *m_category = nullptr;
    MediaUploader *m_uploader = nullptr;
    AppButton *m_button = nullptr;
    QLabel *m_photoHint = nullptr; // a checked form's only
};
