#pragma once

#include <QComboBox>

// A drop-down whose items are values from outside (names from the service). A plain QComboBox asks for
// the width of its longest item and widens its row and the page; this one asks for a few characters and
// shows the chosen item (or the hint) cut with an ellipsis when it does not fit. The open list is as wide
// as the control, its items cut the same way. It paints its hint itself, in white at 24 %: a style
// sheet's text colour would otherwise paint the hint like a chosen item.
class ValueComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ValueComboBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
