#pragma once

#include "features/product/data/models/product_model.h"

#include "core/widgets/value_combo_box.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// The category field of the product pages: its label (with, when asked, a small refresh icon beside it),
// a drop-down of the categories whose items stand for their ids, and 20 below. The chosen item is the one
// whose id is the given id; with none, the hint shows.
class CategoryDropdown : public QWidget {
    Q_OBJECT
public:
    explicit CategoryDropdown(const QString &label, QWidget *parent = nullptr);

    // Refills the list when it changed and selects `selectedId` (none, or an id not in the list: the hint).
    void setCategories(const QList<ProductCategory> &categories, std::optional<qint64> selectedId);
    void setHint(const QString &hint);
    // The refresh icon beside the label; hidden without an action.
    void setOnRefresh(std::function<void()> action);
    void setRefreshVisible(bool visible);

    QComboBox *comboBox() const { return m_combo; }
    QToolButton *refreshButton() const { return m_refresh; }

signals:
    // The user chose the category with this id.
    void chosen(qint64 id);

private:
    QLabel *m_label;
    QToolButton *m_refresh;
    ValueComboBox *m_combo;
    QList<ProductCategory> m_shown;
    std::function<void()> m_onRefresh;
};
