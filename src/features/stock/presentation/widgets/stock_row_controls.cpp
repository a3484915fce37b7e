#include "features/stock/presentation/widgets/stock_row_controls.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "features/stock/presentation/widgets/stock_row_delegate.h"
#include "features/stock/presentation/widgets/stock_table_model.h"
#include "features/stock/presentation/widgets/stock_table_view.h"
#include "i18n/translations.h"

#include <QToolButton>

StockRowControls::StockRowControls(StockTableView *view)
    : QObject(view)
    , m_view(view)
    , m_edit(makeButton(QStringLiteral("stockRowEdit")))
    , m_delete(makeButton(QStringLiteral("stockRowDelete"))) {
    const auto &stock = t().stock;
    m_edit->setAccessibleName(stock.edit);
    m_edit->setToolTip(stock.edit);
    m_delete->setAccessibleName(stock.delete_);
    m_delete->setToolTip(stock.delete_);
    QWidget::setTabOrder(m_view, m_edit);
    QWidget::setTabOrder(m_edit, m_delete);
    auto press = [this](bool edit) {
        const QModelIndex current = m_view->currentIndex();
        const auto *model = qobject_cast<const StockTableModel *>(m_view->model());
        if (!current.isValid() || !model || !model->productAt(current.row()))
            return;
        if (edit)
            emit m_view->rowDelegate()->editRequested(current.row());
        else
            emit m_view->rowDelegate()->deleteRequested(current.row());
    };
    connect(m_edit, &QToolButton::clicked, this, [press] { press(true); });
    connect(m_delete, &QToolButton::clicked, this, [press] { press(false); });
}

QToolButton *StockRowControls::makeButton(const QString &objectName) {
    auto *button = new QToolButton(m_view->viewport());
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    // The row paints the icon; the button adds only its focus rim.
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"
                                         "QToolButton:focus { border: 2px solid ") +
                          cssColor(AppColors::whiteAt(0.9)) + QStringLiteral("; border-radius: 4px; }"));
    button->hide();
    return button;
}

void StockRowControls::place() {
    const QModelIndex current = m_view->currentIndex();
    const auto *model = qobject_cast<const StockTableModel *>(m_view->model());
    const Product *product = current.isValid() && model ? model->productAt(current.row()) : nullptr;
    if (!product) {
        m_edit->hide();
        m_delete->hide();
        return;
    }
    const QRectF row(m_view->visualRect(current));
    m_edit->setGeometry(StockTableLayout::editArea(row).toAlignedRect().adjusted(1, 1, -1, -1));
    m_delete->setGeometry(StockTableLayout::deleteArea(row).toAlignedRect().adjusted(1, 1, -1, -1));
    // The row the buttons act on, for a screen reader.
    m_edit->setAccessibleDescription(product->name);
    m_delete->setAccessibleDescription(product->name);
    m_edit->show();
    m_delete->show();
}
