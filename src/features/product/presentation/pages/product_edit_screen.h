#pragma once

#include "features/product/data/models/product_model.h"
#include "features/product/presentation/pages/product_form_page.h"

#include <qcoro/qcorotask.h>

class QStackedLayout;

// The page on which a seller changes one product: texts, category, photos (server photos removed, new
// ones added) and video. Pushed on the navigator; it closes itself after a successful save.
//
// closed(true) is emitted once when a save succeeded and the page left its navigator; closed(false)
// once on any other way out (the back arrow, the page ending without a save).
class ProductEditScreen : public ProductFormPage {
    Q_OBJECT
public:
    explicit ProductEditScreen(const Product &product, QWidget *parent = nullptr);
    ~ProductEditScreen() override;

    const Product &product() const { return m_product; }
    QList<qint64> removedImageIds() const { return m_deletedImageIds; }
    QList<ProductImage> remainingPhotos() const { return m_existingImages; }
    std::optional<QString> serverVideoUrl() const { return m_existingVideoUrl; }
    std::optional<qint64> categoryId() const { return m_categoryId; }

    AppButton *saveButton() const { return m_button; }
    QWidget *backButton() const { return m_back; }
    bool isShowingSpinner() const;

    QCoro::Task<> _updateProduct();
    // Leaves the navigator without a result.
    void goBack();

signals:
    void closed(bool saved);

protected:
    void formChanged(FormChange change) override;

private:
    void _loadInitialData();
    void build();
    QWidget *buildTopBar();
    QWidget *buildBody();
    void leave(bool saved);

    Product m_product;
    bool m_closedEmitted = false;

    QList<ProductImage> m_existingImages;
    std::optional<QString> m_existingVideoUrl;
    QList<qint64> m_deletedImageIds;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_back = nullptr;
};
