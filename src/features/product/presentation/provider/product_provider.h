#pragma once

#include "core/providers/change_notifier.h"
#include "features/product/data/product_service.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The catalogue's shared state: the category list of the product pages (translated into the interface
// language at its first load), a busy flag and the last failure's text; it sends new and edited products.
// The warehouse keeps its own product list.
class ProductProvider : public ChangeNotifier {
    Q_OBJECT
public:
    explicit ProductProvider(IApiService &api = ApiService::instance(), QObject *parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    const QList<ProductCategory> &categories() const { return m_categories; }
    std::optional<QString> message() const { return m_message; }

    // Loads the categories once: with a list already there it sends nothing and does not notify.
    QCoro::Task<> fetchCategories();

    // True when the service accepted the product; otherwise false with the reason in message().
    QCoro::Task<bool> addProduct(QString name, qint64 categoryId, QString price, QString quantity,
                                 QString description, QString sellerPhone, QList<PickedFile> images,
                                 std::optional<PickedFile> video);
    QCoro::Task<bool> updateProduct(qint64 productId, QString name, qint64 categoryId, QString price,
                                    QString quantity, QString description, QString sellerPhone,
                                    QList<PickedFile> images, std::optional<PickedFile> video,
                                    QList<qint64> deletedImageIds);

private:
    // The steps of both sends around the service call, which starts only after the first notification.
    QCoro::Task<bool> send(std::function<QCoro::Task<ApiResult>()> call);

    ProductService m_service;
    bool m_isLoading = false;
    QList<ProductCategory> m_categories;
    std::optional<QString> m_message;
};
