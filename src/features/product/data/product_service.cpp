#include "features/product/data/product_service.h"

#include "core/services/net/list_reply.h"

#include <QDebug>

namespace {

QString productPath(qint64 id) {
    return QStringLiteral("/api/products/") + QString::number(id) + QLatin1Char('/');
}

// The outcome of a send, without the values the seller typed.
void logResult(const char *what, const ApiResult &result) {
    QString line = QString::fromLatin1(what) + QStringLiteral(": ") +
                   (result.success ? QStringLiteral("ok ") + shapeOf(result.data) : QStringLiteral("failed"));
    if (result.statusCode)
        line += QStringLiteral(" (") + QString::number(*result.statusCode) + QLatin1Char(')');
    qDebug().noquote() << line;
}

} // namespace

ProductService::ProductService(IApiService &api)
    : m_api(&api) {}

FormFields ProductService::formFields(const QString &name, qint64 categoryId, const QString &price,
                                      const QString &quantity, const QString &description,
                                      const QString &sellerPhone) {
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("category"), QString::number(categoryId)},
        {QStringLiteral("price"), price},
        {QStringLiteral("quantity"), quantity},
        {QStringLiteral("description"), description},
        {QStringLiteral("seller_phone"), sellerPhone},
    };
}

QCoro::Task<QList<Product>> ProductService::getProducts() {
    const ApiResult result = co_await m_api->get(QStringLiteral("/api/products/my-products/"));
    co_return readRecords<Product>(result);
}

QCoro::Task<ProductService::ProductsLoad> ProductService::loadProducts() {
    const ApiResult result = co_await m_api->get(QStringLiteral("/api/products/my-products/"));
    if (!result.success)
        co_return ProductsLoad{false, {}, result.message};
    co_return ProductsLoad{true, readRecords<Product>(result), QString()};
}

QCoro::Task<QList<ProductCategory>> ProductService::getCategories() {
    const ApiResult result = co_await m_api->get(QStringLiteral("/api/categories/"));
    co_return readRecords<ProductCategory>(result);
}

QCoro::Task<std::optional<Product>> ProductService::getProductById(qint64 id) {
    const ApiResult result = co_await m_api->get(productPath(id));
    if (!result.success)
        co_return std::nullopt;
    if (!result.data.is_object())
        throw ParseError("product: expected a JSON object, got " + std::string(result.data.type_name()));
    co_return Product::fromJson(result.data);
}

QCoro::Task<ApiResult> ProductService::addProduct(QString name, qint64 categoryId, QString price,
                                                  QString quantity, QString description, QString sellerPhone,
                                                  QList<PickedFile> images, std::optional<PickedFile> video) {
    MultipartOptions options;
    options.images = std::move(images);
    options.video = std::move(video);
    const ApiResult result = co_await m_api->multipart(
        QStringLiteral("/api/products/"),
        formFields(name, categoryId, price, quantity, description, sellerPhone), std::move(options));
    logResult("📦 Add product", result);
    co_return result;
}

QCoro::Task<ApiResult> ProductService::updateProduct(qint64 id, QString name, qint64 categoryId,
                                                     QString price, QString quantity, QString description,
                                                     QString sellerPhone, QList<PickedFile> images,
                                                     std::optional<PickedFile> video,
                                                     QList<qint64> deletedImageIds) {
    MultipartOptions options;
    options.images = std::move(images);
    options.video = std::move(video);
    options.deletedImageIds = std::move(deletedImageIds);
    const ApiResult result = co_await m_api->multipart(
        productPath(id) + QStringLiteral("update/"),
        formFields(name, categoryId, price, quantity, description, sellerPhone), std::move(options));
    logResult("📦 Update product", result);
    co_return result;
}

QCoro::Task<bool> ProductService::deleteProduct(qint64 id) {
    const ApiResult result = co_await m_api->delete_(productPath(id) + QStringLiteral("delete/"));
    co_return result.success;
}
