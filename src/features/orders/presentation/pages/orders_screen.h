#pragma once

#include "features/orders/data/models/order_row.h"

#include <QList>
#include <QWidget>

class AppButton;
class QScrollArea;

// The orders page: a table of five sample orders with a status badge each, and two buttons that
// export the rows as an XLSX workbook and as a PDF document. Nothing is read from the service.
class OrdersScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrdersScreen(QWidget *parent = nullptr);

    const QList<OrderRow> &orders() const { return _orders; }
    AppButton *excelButton() const { return m_excel; }
    AppButton *pdfButton() const { return m_pdf; }
    QScrollArea *body() const { return m_body; }

private:
    void exportExcel();
    void exportPdf();

    QList<OrderRow> _orders;
    AppButton *m_excel = nullptr;
    AppButton *m_pdf = nullptr;
    QScrollArea *m_body = nullptr;
};
