/*
 * Narrows the warehouse product list by status group, name substring and creation-date range.
 * StockFilterIndex::reset computes once per load a lower-cased name, a status group and a creation
 * date for each product, kept in the same order as the list. matches walks those keys, and apply
 * turns the surviving positions back into products. filterProducts runs both steps for a one-off
 * list.
 */
#include "features/stock/presentation/pages/stock_filter.h"

#include "features/stock/presentation/pages/iso_date.h"

StockStatusGroup stockStatusGroup(const QString &status) {
    // Each group accepts the English words and the other-language forms listed here; any other
    // word, including an empty status, falls into other.
    const QString word = status.toLower();
    if (word == QLatin1String("pending") || word == QLatin1String("tekshirilmoqda"))
        return StockStatusGroup::pending;
    if (word == QLatin1String("rejected") || word == QLatin1String("rad etildi"))
        return StockStatusGroup::rejected;
    if (word == QLatin1String("active") || word == QLatin1String("approved") ||
        word == QLatin1String("tasdiqlandi"))
        return StockStatusGroup::approved;
    return StockStatusGroup::other;
}

void StockFilterIndex::reset(const QList<Product> &products) {
    m_products = products;
    m_keys.clear();
    m_keys.reserve(products.size());
    for (const Product &product : products) {
        std::optional<QDate> created;
        if (product.createdAt)
            created = isoCalendarDate(*product.createdAt);
        m_keys.append({product.name.toLower(), stockStatusGroup(product.status), created});
    }
}

QList<int> StockFilterIndex::matches(const StockFilters &filters) const {
    std::optional<StockStatusGroup> wanted;
    if (filters.status == QLatin1String("pending"))
        wanted = StockStatusGroup::pending;
    else if (filters.status == QLatin1String("rejected"))
        wanted = StockStatusGroup::rejected;
    else if (filters.status == QLatin1String("approved"))
        wanted = StockStatusGroup::approved;
    // Any status other than "all" filters, so an empty or unknown value leaves wanted empty and
    // lets nothing through.
    const bool byStatus = filters.status != QLatin1String("all");
    // Both sides are lower-cased, so the search ignores case; the text is not trimmed, and an
    // empty search passes everything.
    const QString needle = filters.search.toLower();
    // A range needs both ends; with only one set, dates are ignored.
    const bool byDate = filters.startDate && filters.endDate;

    QList<int> shown;
    shown.reserve(m_keys.size());
    for (int i = 0; i < m_keys.size(); ++i) {
        const Key &key = m_keys.at(i);
        // A status value outside the four passes nothing but "all".
        if (byStatus && (!wanted || key.group != *wanted))
            continue;
        if (!needle.isEmpty() && !key.lowerName.contains(needle))
            continue;
        // The bounds are inclusive: a product created on the end date passes.
        if (byDate && (!key.created || *key.created < *filters.startDate || *key.created > *filters.endDate))
            continue;
        shown.append(i);
    }
    return shown;
}

QList<Product> StockFilterIndex::apply(const StockFilters &filters) const {
    const QList<int> shown = matches(filters);
    // Equal sizes mean every position passed, because matches adds each index at most once.
    if (shown.size() == m_products.size())
        return m_products; // all pass: the loaded list itself, not a copy of it
    QList<Product> products;
    products.reserve(shown.size());
    for (int i : shown)
        products.append(m_products.at(i));
    return products;
}

QList<Product> filterProducts(const QList<Product> &products, const StockFilters &filters) {
    StockFilterIndex index;
    index.reset(products);
    return index.apply(filters);
}
