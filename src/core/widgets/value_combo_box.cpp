#include "core/widgets/value_combo_box.h"
#include "core/widgets/text/text_layout.h"

#include "core/utils/app_colors.h"

#include <QAbstractItemView>
#include <QWheelEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {
// The least width the control asks for, in characters, whatever its items.
constexpr int kComboLeastChars = 8;
} // namespace

ValueComboBox::ValueComboBox(QWidget *parent)
    : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kComboLeastChars);
    view()->setTextElideMode(Qt::ElideRight);
}

void ValueComboBox::addValue(const QString &name, const QVariant &data) {
    addItem(TextLayout::shownText(name, kMaxItemChars), data);
    const int index = count() - 1;
    setItemData(index, TextLayout::tip(name), Qt::ToolTipRole);
    setItemData(index, name, Qt::AccessibleTextRole);
}

QString ValueComboBox::valueAt(int index) const {
    return itemData(index, Qt::AccessibleTextRole).toString();
}

void ValueComboBox::wheelEvent(QWheelEvent *event) {
    // A closed drop-down steps through its items under the wheel: a turn while scrolling past it would
    // change a choice the user never opened. The wheel goes on to the page, which scrolls.
    if (view()->isVisible())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void ValueComboBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() < 0) {
        if (placeholderText().isEmpty())
            return;
        painter.setPen(AppColors::whiteAt(0.24));
        painter.drawText(field.adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(placeholderText(), Qt::ElideRight, qMax(0, field.width() - 2)));
        return;
    }
    option.currentText =
        TextLayout::elided(option.currentText, font(), qMax(0, field.width() - 2));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
