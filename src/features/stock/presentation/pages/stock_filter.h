#pragma once

#include "features/product/data/models/product_model.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// What the warehouse's controls narrow the table by.
struct StockFilters {
    QString status = QStringLiteral("all"); // "all", "pending", "rejected" or "approved"
    QString search;                         // as typed; blanks count
    std::optional<QDate> startDate;         // both set or both none
    std::optional<QDate> endDate;
};

// The moderation group of a product's status word, compared lower-cased.
enum class StockStatusGroup { pending, rejected, approved, other };
StockStatusGroup stockStatusGroup(const QString &status);

// The loaded list with what the filters compare read once per load (each name lower-cased, each
// status grouped, each creation time read as a date), so narrowing it at every keystroke is cheap.
class StockFilterIndex {
public:
    void reset(const QList<Product> &products);
    const QList<Product> &products() const { return m_products; }

    // The positions of the products that pass all three filters, in the loaded order.
    QList<int> matches(const StockFilters &filters) const;
    // Those products themselves.
    QList<Product> apply(const StockFilters &filters) const;

private:
    struct Key {
        QString lowerName;
        StockStatusGroup group;
        std::optional<QDate> created;
    };
    QList<Product> m_products;
    QList<Key> m_keys;
};

// The products that pass the filters, in their order.
QList<Product> filterProducts(const QList<Product> &products, const StockFilters &filters);
