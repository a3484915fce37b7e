#pragma once

#include "core/services/picked_file.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class AppButton;
class AppInput;
class CategoryDropdown;
class MediaUploader;
class ProductProvider;
class QLabel;
class QStackedLayout;

// The page on which a seller publishes a new product: the media uploader on the left, the form on the
// right, the publish button enabled only for a complete form. It stays open after a publish, emptied.
//
// It rebuilds (on the next turn of the event loop, several requests making one rebuild) on every change
// of a field, the category, the photos or the video and on every notification of ProductProvider.
class ProductAddScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProductAddScreen(QWidget *parent = nullptr);
    ~ProductAddScreen() override;

    // The enabling rule of the publish button, as the last rebuild found it.
    bool isFormValid() const { return m_lastValid; }
    bool isShowingPlaceholder() const;

    // The parts of the form on screen; null while the loading placeholder shows.
    AppInput *nameInput() const { return m_name; }
    AppInput *priceInput() const { return m_price; }
    AppInput *quantityInput() const { return m_quantity; }
    AppInput *descriptionInput() const { return m_description; }
    AppInput *phoneInput() const { return m_phone; }
    CategoryDropdown *categoryField() const { return m_category; }
    MediaUploader *uploader() const { return m_uploader; }
    AppButton *publishButton() const { return m_publish; }
    QLabel *photoHint() const { return m_photoHint; }

    QCoro::Task<> _submitProduct();
    void _clearForm();

private:
    // Requests a rebuild; the rebuild itself runs once on the next turn of the event loop.
    void _updateState();
    void build();
    QWidget *_buildForm();
    QWidget *_buildShimmerLoading();
    bool _isFormValid();
    void storeTexts();
    // Takes the form off the page; its values stay in the page's state.
    void dropForm();

    ProductProvider &m_provider;
    QStackedLayout *m_stack;
    QWidget *m_placeholder = nullptr;
    QPointer<QWidget> m_form;
    bool m_buildScheduled = false;
    bool m_lastValid = false;
    bool m_mediaChanged = true;

    // The form's values: they outlive the form's widgets across the loading placeholder.
    QString m_nameText, m_priceText, m_quantityText, m_descriptionText, m_phoneText;
    std::optional<qint64> m_categoryId;
    QList<PickedFile> m_photos;
    std::optional<PickedFile> m_video;

    AppInput *m_name = nullptr;
    AppInput *m_price = nullptr;
    AppInput *m_quantity = nullptr;
    AppInput *m_description = nullptr;
    AppInput *m_phone = nullptr;
    CategoryDropdown *m_category = nullptr;
    MediaUploader *m_uploader = nullptr;
    AppButton *m_publish = nullptr;
    QLabel *m_photoHint = nullptr;
};
