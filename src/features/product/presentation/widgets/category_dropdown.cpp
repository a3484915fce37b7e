#include "features/product/presentation/widgets/category_dropdown.h"

#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/assets/app_resources.h"
#include "core/widgets/value_combo_box.h"
#include "i18n/translations.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

CategoryDropdown::CategoryDropdown(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_refresh(new QToolButton(this))
    , m_combo(new ValueComboBox(this)) {
    AppResources::ensureLoaded();
    setObjectName(QStringLiteral("categoryField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setStyleSheet(QStringLiteral(
        "color: rgba(255, 255, 255, 179); font-size: 13pt; font-weight: bold; background: transparent;"));
    m_label->setBuddy(m_combo);
    row->addWidget(m_label);
    m_refresh->setObjectName(QStringLiteral("categoryRefresh"));
    m_refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), 18, Qt::white));
    m_refresh->setIconSize(QSize(18, 18));
    m_refresh->setAutoRaise(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setAccessibleName(t().stock.refresh);
    m_refresh->setToolTip(t().stock.refresh);
    m_refresh->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_refresh->hide();
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        if (m_onRefresh)
            m_onRefresh();
    });
    row->addWidget(m_refresh);
    row->addStretch(1);
    column->addLayout(row);

    m_combo->setObjectName(QStringLiteral("categoryDropdown"));
    m_combo->setAccessibleName(label);
    m_combo->setFixedHeight(50);
    m_combo->setCursor(Qt::PointingHandCursor);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_combo->setStyleSheet(QStringLiteral(
        "QComboBox { background: rgba(45, 62, 68, 102); border: 1px solid rgba(255, 255, 255, 61);"
        " border-radius: 8px; padding: 0 12px; color: white; font-size: 14pt; }"
        "QComboBox:focus { border: 1px solid #00ADB5; }"
        "QComboBox::drop-down { border: none; width: 32px; }"
        "QComboBox::down-arrow { image: url(:/assets/icons/expand_more.svg); width: 20px; height: 20px; }"
        "QComboBox QAbstractItemView { background: ") + cssColor(AppColors::opaqueGlass) +
        QStringLiteral("; color: white; selection-background-color: #00ADB5;"
                       " border: 1px solid rgba(255, 255, 255, 61); }"));
    QPalette palette = m_combo->palette();
    palette.setColor(QPalette::PlaceholderText, AppColors::whiteAt(0.24));
    m_combo->setPalette(palette);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_shown.size())
            emit chosen(m_combo->itemData(index).toLongLong());
    });
    column->addWidget(m_combo);
}

void CategoryDropdown::setCategories(const QList<ProductCategory> &categories,
                                     std::optional<qint64> selectedId) {
    if (categories != m_shown) {
        const QSignalBlocker blocker(m_combo);
        m_combo->clear();
        for (const ProductCategory &category : categories)
            m_combo->addValue(category.name, QVariant::fromValue(category.id));
        m_shown = categories;
    }
    const int index = selectedId ? m_combo->findData(QVariant::fromValue(*selectedId)) : -1;
    if (m_combo->currentIndex() != index) {
        const QSignalBlocker blocker(m_combo);
        m_combo->setCurrentIndex(index);
    }
}

void CategoryDropdown::setHint(const QString &hint) {
    m_combo->setPlaceholderText(hint);
}

void CategoryDropdown::setOnRefresh(std::function<void()> action) {
    m_onRefresh = std::move(action);
}

void CategoryDropdown::setRefreshVisible(bool visible) {
    m_refresh->setVisible(visible && m_onRefresh);
}
