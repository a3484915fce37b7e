#pragma once

#include "features/product/data/models/product_model.h"
#include "features/stats/data/models/company_model.h"

#include <QList>
#include <QStringList>

// Lists of records as the tests compare them: the companies' profile ids, the products' names.
inline QStringList idsOf(const QList<Company> &companies) {
    QStringList ids;
    for (const Company &c : companies)
        ids.append(QString::number(c.profileId));
    return ids;
}

inline QStringList names(const QList<Product> &products) {
    QStringList list;
    for (const Product &p : products)
        list.append(p.name);
    return list;
}
