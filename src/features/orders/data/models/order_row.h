#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One order as the orders page holds it: texts by key ("sana", "raqami", "tolov_turi", "tolov_jami",
// "holati", "fio", "tel").
using OrderRow = QMap<QString, QString>;

// The keys of an order row in the order of the table's and the exports' columns (after the number).
const QStringList &orderRowKeys();

// The five sample orders the orders page shows.
QList<OrderRow> sampleOrders();
