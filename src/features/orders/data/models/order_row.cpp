#include "features/orders/data/models/order_row.h"

const QStringList &orderRowKeys() {
    static const QStringList keys{QStringLiteral("sana"),       QStringLiteral("raqami"),
                                  QStringLiteral("tolov_turi"), QStringLiteral("tolov_jami"),
                                  QStringLiteral("holati"),     QStringLiteral("fio"),
                                  QStringLiteral("tel")};
    return keys;
}

QList<OrderRow> sampleOrders() {
    const QString rejected = QStringLiteral("Rad etildi");
    const QString accepted = QStringLiteral("Qabul qilindi");
    QList<OrderRow> rows;
    for (const QString &status : {rejected, accepted, rejected, accepted, rejected}) {
        rows.append(OrderRow{{QStringLiteral("sana"), QStringLiteral("01.02.2025 21:20")},
                             {QStringLiteral("raqami"), QStringLiteral("1234567")},
                             {QStringLiteral("tolov_turi"), QStringLiteral("Uzcard")},
                             {QStringLiteral("tolov_jami"), QStringLiteral("10 500 000")},
                             {QStringLiteral("holati"), status},
                             {QStringLiteral("fio"), QStringLiteral("Karimov Aziz Bahodirovich")},
                             {QStringLiteral("tel"), QStringLiteral("+998 90 123 45 67")}});
    }
    return rows;
}
