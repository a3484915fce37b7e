#include "features/product/data/models/product_model.h"

#include "core/services/api_service.h"
#include "core/utils/json_read.h"

using namespace JsonRead;

namespace {

// Registered once so that a Product travels in a QVariant (the editor's route data).
[[maybe_unused]] const int kProductMetaType = qRegisterMetaType<Product>("Product");

} // namespace

QString fixUrl(const QString &path, const QString &baseUrl) {
    if (path.startsWith(QLatin1String("http"))) {
        QString fixed = path;
        const qsizetype at = fixed.indexOf(QLatin1String("http://"));
        if (at >= 0)
            fixed.replace(at, 7, QStringLiteral("https://"));
        return fixed;
    }
    if (path.startsWith(QLatin1Char('/')))
        return baseUrl + path;
    return path;
}

QString fixUrl(const QString &path) {
    return fixUrl(path, ApiService::instance().baseUrl().toString());
}

ProductImage ProductImage::fromJson(const Json &json) {
    requireObject(json);
    const qint64 id = requiredWholeNumber(json, "id");
    const QString url = requiredText(json, "url");
    if (const Json *isMain = member(json, "is_main"); isMain && !isMain->is_boolean())
        fail("is_main", "true or false");
    return ProductImage(id, url);
}

ProductCategory ProductCategory::fromJson(const Json &json) {
    requireObject(json);
    const qint64 id = requiredWholeNumber(json, "id");
    return ProductCategory(id, requiredText(json, "name"));
}

Product::Product(qint64 id, QString name, qint64 categoryId, QString categoryName, QString price,
                 qint64 quantity, QString description, QString sellerPhone, QString status,
                 QString statusText, std::optional<QString> createdAt, QList<ProductImage> images,
                 std::optional<QString> videoUrl)
    : id(id)
    , name(std::move(name))
    , categoryId(categoryId)
    , categoryName(std::move(categoryName))
    , price(std::move(price))
    , quantity(quantity)
    , description(std::move(description))
    , sellerPhone(std::move(sellerPhone))
    , status(std::move(status))
    , statusText(std::move(statusText))
    , createdAt(std::move(createdAt))
    , images(std::move(images))
    , videoUrl(std::move(videoUrl)) {}

Product Product::fromJson(const Json &json) {
    requireObject(json);
    const qint64 id = requiredWholeNumber(json, "id");
    const QString name = requiredText(json, "name");

    qint64 categoryId = 0;
    QString categoryName;
    if (const Json *category = member(json, "category")) {
        if (category->is_object()) {
            categoryId = optionalWholeNumber(*category, "id").value_or(0);
            categoryName = optionalText(*category, "name").value_or(QString());
        } else if (category->is_string()) {
            categoryName = QString::fromStdString(category->get<std::string>());
        } else if (category->is_number_integer()) {
            categoryId = requiredWholeNumber(json, "category"); // one past the 64-bit range is refused
        }
    }

    const Json *price = member(json, "price");
    const QString priceText = price ? textForm(*price) : QStringLiteral("0");

    std::optional<QString> phone = optionalText(json, "seller_phone");
    if (!phone)
        phone = optionalText(json, "owner_phone");

    QList<ProductImage> images;
    const Json *list = member(json, "images");
    if (list && list->is_array()) {
        for (const Json &element : *list) {
            if (!element.is_object())
                fail("images", "a list of objects");
            Json completed = element;
            if (const Json *url = member(element, "url"); url && url->is_string())
                completed["url"] = fixUrl(QString::fromStdString(url->get<std::string>())).toStdString();
            images.append(ProductImage::fromJson(completed));
        }
    } else if (const Json *single = member(json, "image"); single && single->is_string()) {
        images.append(ProductImage(0, fixUrl(QString::fromStdString(single->get<std::string>()))));
    }

    return Product(id, name, categoryId, categoryName, priceText,
                   optionalWholeNumber(json, "quantity").value_or(0),
                   optionalText(json, "description").value_or(QString()), phone.value_or(QString()),
                   optionalText(json, "status").value_or(QStringLiteral("Pending")),
                   optionalText(json, "status_text").value_or(QString()), optionalText(json, "created_at"),
                   std::move(images), optionalText(json, "video_url"));
}
