#pragma once

#include "core/services/picked_file.h"
#include "features/product/data/models/product_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class AppButton;
class AppInput;
class CategoryDropdown;
class MediaUploader;
class ProductProvider;
class QStackedLayout;
class QWidget;

// The page on which a seller changes one product: texts, category, photos (server photos removed, new
// ones added) and video. Pushed on the navigator; it closes itself after a successful save.
//
// closed(true) is emitted once when a save succeeded and the page left its navigator; closed(false)
// once on any other way out (the back arrow, the page ending without a save).
class ProductEditScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProductEditScreen(const Product &product, QWidget *parent = nullptr);
    ~ProductEditScreen() override;

    const Product &product() const { return m_product; }
    QList<qint64> removedImageIds() const { return m_deletedImageIds; }
    QList<ProductImage> remainingPhotos() const { return m_existingImages; }
    std::optional<QString> serverVideoUrl() const { return m_existingVideoUrl; }
    std::optional<qint64> categoryId() const { return m_categoryId; }

    AppInput *nameInput() const { return m_name; }
    AppInput *priceInput() const { return m_price; }
    AppInput *quantityInput() const { return m_quantity; }
    AppInput *descriptionInput() const { return m_description; }
    AppInput *phoneInput() const { return m_phone; }
    CategoryDropdown *categoryField() const { return m_category; }
    MediaUploader *uploader() const { return m_uploader; }
    AppButton *saveButton() const { return m_save; }
    QWidget *backButton() const { return m_back; }
    bool isShowingSpinner() const;

    QCoro::Task<> _updateProduct();
    // Leaves the navigator without a result.
    void goBack();

signals:
    void closed(bool saved);

private:
    void _loadInitialData();
    void build();
    QWidget *buildTopBar();
    QWidget *buildBody();
    void leave(bool saved);

    Product m_product;
    ProductProvider &m_provider;
    bool m_closedEmitted = false;

    std::optional<qint64> m_categoryId;
    QList<PickedFile> m_newPhotos;
    std::optional<PickedFile> m_newVideo;
    QList<ProductImage> m_existingImages;
    std::optional<QString> m_existingVideoUrl;
    QList<qint64> m_deletedImageIds;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_back = nullptr;
    AppInput *m_name = nullptr;
    AppInput *m_price = nullptr;
    AppInput *m_quantity = nullptr;
    AppInput *m_description = nullptr;
    AppInput *m_phone = nullptr;
    CategoryDropdown *m_category = nullptr;
    MediaUploader *m_uploader = nullptr;
    AppButton *m_save = nullptr;
};
