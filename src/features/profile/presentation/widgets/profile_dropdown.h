#pragma once

#include "core/widgets/value_combo_box.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

// One drop-down of the profile form: its label above, the choices by id, the hint while nothing (or a
// choice that is not in the list) is chosen. Only a choice from the open list counts: the mouse wheel
// over the closed control does not change it.
class ProfileDropdown : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeastWidth = 120; // of the closed control
    struct Item {
        qint64 id = 0;
        QString name;
        bool operator==(const Item &) const = default;
    };

    explicit ProfileDropdown(const QString &label, QWidget *parent = nullptr);

    // Shows the items, in order, with `choice` chosen when some item has that id and the hint otherwise.
    // With no items or `isDisabled` the control is disabled and shows the hint.
    void showChoices(const QList<Item> &items, std::optional<qint64> choice, const QString &hint,
                     bool isDisabled = false);

    // The records of a list as items, by an id and a name getter.
    template <typename Record> static QList<Item> itemsOf(const QList<Record> &records) {
        QList<Item> items;
        items.reserve(records.size());
        for (const Record &record : records)
            items.append({record.id, record.name});
        return items;
    }

    QComboBox *comboBox() const { return m_combo; }
    QLabel *labelWidget() const { return m_label; }
    // The id shown now; nothing while the hint shows.
    std::optional<qint64> shownChoice() const;
    QString hint() const;
    bool isChoosable() const;

signals:
    // The user chose an item from the list.
    void chosen(qint64 id);

private:
    QLabel *m_label;
    ValueComboBox *m_combo;
    QList<Item> m_items;
    std::optional<qint64> m_shown;
    QString m_hint;
    bool m_disabled = false;
    bool m_filled = false;
};
