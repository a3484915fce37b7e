#pragma once

#include <QComboBox>

// A drop-down whose items are values from outside (names from the service). A plain QComboBox asks for
// the width of its longest item and widens its row and the page, and lays out every item whole whenever
// its list opens or repaints; this one asks for a few characters and shows the chosen item (or the hint)
// cut with an ellipsis when it does not fit. An item shows the start of its name (kMaxItemChars), cut the
// same way in the open list, while its tool tip and what a screen reader reads keep the whole name. It
// paints its hint itself, in white at 24 %: a style sheet's text colour would otherwise paint the hint
// like a chosen item.
//
// Only the open list chooses: the wheel over the closed control changes nothing and scrolls the page
// around it instead.
class ValueComboBox : public QComboBox {
    Q_OBJECT
public:
    // What an item shows at most of its name.
    static constexpr qsizetype kMaxItemChars = 100;

    explicit ValueComboBox(QWidget *parent = nullptr);

    // Adds an item for the value `name` with its data.
    void addValue(const QString &name, const QVariant &data);
    // The whole name of the item at `index` (what its tool tip and a screen reader give).
    QString valueAt(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
