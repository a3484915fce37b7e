#pragma once

#include "core/utils/json.h"
#include "core/utils/parse_error.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// The product media address rule: an address beginning "http" keeps its text but for its first
// "http://", which becomes "https://"; a path beginning "/" gets the service's base address in front;
// anything else stays as it is. Case-sensitive.
QString fixUrl(const QString &path);
// The same rule on another base address (the service's own when none is given above).
QString fixUrl(const QString &path, const QString &baseUrl);

// One photo of a product.
struct ProductImage {
    qint64 id = 0;
    QString url;

    ProductImage() = default;
    ProductImage(qint64 id, QString url)
        : id(id)
        , url(std::move(url)) {}

    // `id` a JSON integer and `url` a JSON string, both required; `is_main`, when given, a boolean
    // (not kept). Throws ParseError otherwise.
    static ProductImage fromJson(const Json &json);

    bool operator==(const ProductImage &other) const = default;
};

// One entry of the product category list.
struct ProductCategory {
    qint64 id = 0;
    QString name;

    ProductCategory() = default;
    ProductCategory(qint64 id, QString name)
        : id(id)
        , name(std::move(name)) {}

    static ProductCategory fromJson(const Json &json);

    bool operator==(const ProductCategory &other) const = default;
};

// One product of a seller, as the product endpoints and the moderation list give it. Photo addresses
// are completed by fixUrl while reading; the video address is kept as received.
struct Product {
    qint64 id = 0;
    QString name;
    qint64 categoryId = 0;
    QString categoryName;
    QString price = QStringLiteral("0");
    qint64 quantity = 0;
    QString description;
    QString sellerPhone;
    QString status = QStringLiteral("Pending");
    QString statusText;
    std::optional<QString> createdAt;
    QList<ProductImage> images;
    std::optional<QString> videoUrl;

    Product() = default;
    Product(qint64 id, QString name, qint64 categoryId, QString categoryName, QString price, qint64 quantity,
            QString description, QString sellerPhone, QString status, QString statusText,
            std::optional<QString> createdAt, QList<ProductImage> images, std::optional<QString> videoUrl);

    // Throws ParseError when a required value is missing or any value is of the wrong kind; one bad
    // photo fails the whole product.
    static Product fromJson(const Json &json);

    bool operator==(const Product &other) const = default;
};

Q_DECLARE_METATYPE(Product)
