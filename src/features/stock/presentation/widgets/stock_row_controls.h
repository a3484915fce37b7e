#pragma once

#include <QObject>

class QToolButton;
class StockTableView;

// The edit and delete controls of the current row as real buttons: they lie over the row's painted
// icons, so the keyboard reaches them (Tab from the table) and a screen reader finds and presses them.
// They follow the table's current row and hide while no product row is current.
class StockRowControls : public QObject {
    Q_OBJECT
public:
    explicit StockRowControls(StockTableView *view);

    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    // Puts the buttons over the current row, or hides them.
    void place();

private:
    QToolButton *makeButton(const QString &objectName);

    StockTableView *m_view;
    QToolButton *m_edit;
    QToolButton *m_delete;
};
