#pragma once

#include "features/product/data/models/product_model.h"

#include <qcoro/qcorotask.h>

class QWidget;

// Opens the edit page of a product above the console and waits until it closes: true when the
// product was saved there.
namespace StockEditFlow {
QCoro::Task<bool> run(QWidget *context, Product product);
}
