#pragma once

#include "core/services/api_service.h"
#include "features/product/data/models/product_model.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// The client of the product endpoints. Keeps no state but the service client. The lists give an empty
// list for a failed request, the product by id none, the deletion false; a successful reply that cannot
// be read throws ParseError for the caller. Adding and updating hand the result map back unchanged.
class ProductService {
public:
    explicit ProductService(IApiService &api = ApiService::instance());

    QCoro::Task<QList<Product>> getProducts();
    QCoro::Task<QList<ProductCategory>> getCategories();
    QCoro::Task<std::optional<Product>> getProductById(qint64 id);

    // Multipart POST: the text fields name, category, price, quantity, description, seller_phone as
    // given (untrimmed), the photos under "images", the video under "video_file".
    QCoro::Task<ApiResult> addProduct(QString name, qint64 categoryId, QString price, QString quantity,
                                      QString description, QString sellerPhone, QList<PickedFile> images,
                                      std::optional<PickedFile> video);
    // The same form for an existing product, with one "delete_image_ids" field per removed photo;
    // `images` and `video` are only the newly picked ones.
    QCoro::Task<ApiResult> updateProduct(qint64 id, QString name, qint64 categoryId, QString price,
                                         QString quantity, QString description, QString sellerPhone,
                                         QList<PickedFile> images, std::optional<PickedFile> video,
                                         QList<qint64> deletedImageIds);
    QCoro::Task<bool> deleteProduct(qint64 id);

    // The text fields of the product form, in the order they are sent.
    static FormFields formFields(const QString &name, qint64 categoryId, const QString &price,
                                 const QString &quantity, const QString &description,
                                 const QString &sellerPhone);

private:
    IApiService *m_api;
};
