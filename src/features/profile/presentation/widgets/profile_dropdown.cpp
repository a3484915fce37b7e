/*
 * Builds one labelled drop-down of the profile form on a ValueComboBox and remembers the items,
 * chosen id, hint and disabled state it last showed. showChoices refills the combo box only when
 * one of these differs. The activated connection turns a user's pick into the chosen signal and
 * records it as the shown choice, so a following showChoices with that same choice changes
 * nothing.
 */
#include "features/profile/presentation/widgets/profile_dropdown.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/widgets/assets/app_resources.h"
#include "core/widgets/value_combo_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Only the disabled state changes the sheet: a disabled control gets a faint fill, an enabled one
// none.
QString comboStyle(bool disabled) {
    QColor list = AppColors::glassBackground;
    list.setAlpha(255); // the open list is a window of its own: no see-through
    const QString fill = disabled ? cssColor(AppColors::whiteAt(0.05)) : QStringLiteral("transparent");
    return QStringLiteral("QComboBox { background-color: ") + fill + QStringLiteral("; border: 1px solid ") +
           cssColor(AppColors::whiteAt(0.54)) +
           QStringLiteral("; border-radius: 12px; padding: 12px 16px; color: white; min-height: 24px; }"
                          "QComboBox:focus { border: 2px solid ") +
           cssColor(AppColors::selectionTeal) +
           QStringLiteral("; }"
                          "QComboBox:disabled { color: ") +
           cssColor(AppColors::whiteAt(0.38)) +
           QStringLiteral("; }"
                          "QComboBox::drop-down { border: none; width: 36px; }"
                          "QComboBox::down-arrow { image: url(:/assets/icons/expand_more.svg); width: 18px; "
                          "height: 18px; }"
                          "QComboBox QAbstractItemView { background-color: ") +
           cssColor(list) + QStringLiteral("; color: white; selection-background-color: ") +
           cssColor(AppColors::selectionTeal) + QStringLiteral("; border: 1px solid ") +
           cssColor(AppColors::whiteAt(0.1)) + QStringLiteral("; }");
}
} // namespace

ProfileDropdown::ProfileDropdown(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_combo(new ValueComboBox(this)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 5, 0, 20);
    column->setSpacing(6);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("font-size: 14pt; background: transparent; color: ") +
                           cssColor(AppColors::whiteAt(0.7)) + QStringLiteral(";"));
    m_label->setBuddy(m_combo);
    m_combo->setAccessibleName(label);
    m_combo->setFocusPolicy(Qt::StrongFocus);
    // As wide as its column gives, whatever the names in the list and the hint: a long one is cut in the
    // closed control and shows whole in the open list.
    m_combo->setSizePolicy(QSizePolicy::Ignored, m_combo->sizePolicy().verticalPolicy());
    m_combo->setMinimumWidth(kLeastWidth);
    QPalette palette = m_combo->palette();
    palette.setColor(QPalette::PlaceholderText, AppColors::whiteAt(0.24));
    m_combo->setPalette(palette);
    AppResources::ensureLoaded(); // the arrow of the style sheet
    m_combo->setStyleSheet(comboStyle(false));
    column->addWidget(m_label);
    column->addWidget(m_combo);

    // activated comes only from a user's pick, not from the index set in showChoices; an index
    // outside the items and a disabled control are ignored.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_items.size() || m_disabled)
            return;
        // Recording the id keeps m_shown matching the control, so the next showChoices with this
        // choice returns early.
        m_shown = m_items.at(index).id;
        emit chosen(m_items.at(index).id);
    });
}

void ProfileDropdown::showChoices(const QList<Item> &items, std::optional<qint64> choice, const QString &hint,
                                  bool isDisabled) {
    // An empty list counts as disabled, and a disabled control holds no items, so it can only show
    // the hint.
    const bool disabled = isDisabled || items.isEmpty();
    const QList<Item> shownItems = disabled ? QList<Item>() : items;
    std::optional<qint64> shown;
    int index = -1;
    // Example: items with ids 3 and 7 and choice 7 give index 1; choice 9 or no choice gives index
    // -1 and no shown id, so the hint shows.
    for (qsizetype i = 0; choice && i < shownItems.size(); ++i) {
        if (shownItems.at(i).id == *choice) {
            shown = choice;
            index = int(i);
            break;
        }
    }
    // Avoids clearing and refilling the combo box on each call that changes none of the shown
    // state.
    if (m_filled && shownItems == m_items && shown == m_shown && hint == m_hint && disabled == m_disabled)
        return;
    // The style sheet is set again only when the disabled state flips, or on the first fill.
    if (disabled != m_disabled || !m_filled)
        m_combo->setStyleSheet(comboStyle(disabled));
    m_filled = true;
    m_items = shownItems;
    m_shown = shown;
    m_hint = hint;
    m_disabled = disabled;

    // Keeps the clearing and refilling below from reaching any slot connected to the combo box's
    // signals.
    const QSignalBlocker quiet(m_combo);
    m_combo->clear();
    for (const Item &item : shownItems)
        m_combo->addValue(item.name, item.id);
    m_combo->setPlaceholderText(hint);
    // Index -1 leaves no item current, so the placeholder hint shows.
    m_combo->setCurrentIndex(index);
    m_combo->setEnabled(!disabled);
}

std::optional<qint64> ProfileDropdown::shownChoice() const {
    return m_shown;
}

QString ProfileDropdown::hint() const {
    return m_hint;
}

bool ProfileDropdown::isChoosable() const {
    return m_combo->isEnabled();
}
