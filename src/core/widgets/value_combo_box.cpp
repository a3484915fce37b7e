#include "core/widgets/value_combo_box.h"
#include "core/widgets/text/text_layout.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {
// The least width the control asks for, in characters, whatever its items.
constexpr int kLeastChars = 8;
} // namespace

ValueComboBox::ValueComboBox(QWidget *parent)
    : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kLeastChars);
    view()->setTextElideMode(Qt::ElideRight);
}

void ValueComboBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText =
        TextLayout::elided(option.currentText, font(), qMax(0, field.width() - 2));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
