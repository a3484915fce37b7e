#include "features/orders/presentation/pages/orders_screen.h"

#include "core/services/excel_service.h"
#include "core/services/pdf_service.h"
#include "core/utils/detached.h"
#include "core/widgets/app_button.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/media/media_uploader_parts.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "features/orders/presentation/pages/orders_table.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

OrdersScreen::OrdersScreen(QWidget *parent)
    : QWidget(parent)
    , _orders(sampleOrders()) {
    setObjectName(QStringLiteral("ordersScreen"));
    const auto &texts = t().orders;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    // The title gives way to the two buttons: cut with an ellipsis when the row is short, its whole text
    // in its tool tip and for screen readers.
    auto *title = new ElidedLabel(texts.newOrders, this);
    title->setObjectName(QStringLiteral("ordersTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 22pt; font-weight: bold; color: white;"));
    titleRow->addWidget(title, 1);
    m_excel = new AppButton(
        texts.downloadExcel, [this] { exportExcel(); }, AppButtonVariant::outline, false, 160, 40, this);
    m_excel->setObjectName(QStringLiteral("ordersExcelButton"));
    m_excel->setIcon(AppIcons::icon(QStringLiteral("download"), 18, Qt::white));
    m_pdf = new AppButton(
        texts.downloadPdf, [this] { exportPdf(); }, AppButtonVariant::outline, false, 160, 40, this);
    m_pdf->setObjectName(QStringLiteral("ordersPdfButton"));
    m_pdf->setIcon(AppIcons::icon(QStringLiteral("picture_as_pdf"), 18, Qt::white));
    titleRow->addWidget(m_excel);
    titleRow->addWidget(m_pdf);
    column->addLayout(titleRow);
    column->addSpacing(20);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("ordersTablePanel"));
    panel->setProperty("panel", QStringLiteral("glass"));
    auto *panelBox = new QVBoxLayout(panel);
    panelBox->setContentsMargins(1, 1, 1, 1);
    panelBox->setSpacing(0);
    auto *header = new OrdersTableHeader(panel);
    panelBox->addWidget(header);
    auto *rule = new QFrame(panel);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 31); border: none;"));
    panelBox->addWidget(rule);

    m_body = transparentScroll(QStringLiteral("ordersTableBody"), panel);
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; border: none; }"
                       "QScrollBar:vertical { background: rgba(255, 255, 255, 20); width: 10px; margin: 0; "
                       "border-radius: 5px; }"
                       "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90); min-height: 24px; "
                       "border-radius: 5px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    m_body->viewport()->setAutoFillBackground(false);
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("ordersTableRows"));
    rows->setStyleSheet(QStringLiteral("QWidget#ordersTableRows { background: transparent; }"));
    auto *rowsBox = new QVBoxLayout(rows);
    rowsBox->setContentsMargins(0, 0, 0, 0);
    rowsBox->setSpacing(0);
    for (int i = 0; i < _orders.size(); ++i)
        rowsBox->addWidget(new OrdersTableRow(i + 1, _orders.at(i), rows));
    rowsBox->addStretch(1);
    m_body->setWidget(rows);
    header->followRows(m_body->viewport());
    panelBox->addWidget(m_body, 1);
    column->addWidget(panel, 1);
}

void OrdersScreen::exportExcel() {
    startDetached(ExcelService::exportOrders(this, _orders), QStringLiteral("orders XLSX export"));
}

void OrdersScreen::exportPdf() {
    startDetached(PdfService::exportOrdersToPdf(this, _orders), QStringLiteral("orders PDF export"));
}
