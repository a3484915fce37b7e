/*
 * Builds an emoji picker from EmojiTable and the settings store. Tab 0 shows the recently used
 * list, tab i + 1 shows group i of the table, and a non-empty search replaces the grid with
 * matches. A tab click clears the search and shows its category; emptying the search goes back to
 * the last category. Every grid click or activation goes through pick(), which moves the emoji to
 * the front of the recent list, trims and saves the list, and emits emojiPicked. fill() is the
 * only place the grid is rebuilt.
 */
#include "core/widgets/emoji/emoji_panel.h"

#include "core/services/prefs_service.h"
#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/widgets/emoji/emoji_table.h"
#include "i18n/translations.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kEmojiFont = QStringLiteral("Noto Color Emoji");
const QString kRecentMark = QStringLiteral("\U0001F552"); // a clock face

QFont emojiFont(int points) {
    QFont font(kEmojiFont);
    font.setPointSize(points);
    return font;
}
} // namespace

EmojiPanel::EmojiPanel(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("emojiPanel"));
    setAttribute(Qt::WA_StyledBackground);
    // The ID selector confines the background to the panel itself, so child widgets such as the
    // tabs do not inherit it.
    setStyleSheet(QStringLiteral("#emojiPanel { background: ") +
                  AppColors::glassBackground.name(QColor::HexRgb) + QStringLiteral("; }"));
    // The stored list is cut to kRecentLimit on load, so a longer saved list never shows more than
    // 28 entries.
    m_recent = PrefsService::settings().value(QLatin1String(kRecentKey)).toStringList().mid(0, kRecentLimit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);
    // Each tab's button-group id equals the category index that showCategory takes.
    auto addTab = [&](int index, const QString &face, const QString &name) {
        auto *tab = new QToolButton(this);
        tab->setObjectName(QStringLiteral("emojiTab") + QString::number(index));
        tab->setText(face);
        tab->setFont(emojiFont(13));
        tab->setCheckable(true);
        tab->setAutoRaise(true);
        tab->setToolTip(name);
        tab->setAccessibleName(name);
        tab->setCursor(Qt::PointingHandCursor);
        // Room for the face and its padding at least: a narrow composer squeezes the tabs, instead of
        // the tabs widening the page around it.
        tab->setMinimumWidth(34);
        tab->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 6px; padding: 2px 6px; }"
                           "QToolButton:checked { background: ") +
            cssColor(colorAt(AppColors::selectionTeal, 0.35)) + QStringLiteral("; }"));
        m_tabs->addButton(tab, index);
        bar->addWidget(tab);
    };
    addTab(0, kRecentMark, QStringLiteral("Recent"));
    const QList<EmojiGroup> &groups = EmojiTable::groups();
    for (int i = 0; i < groups.size(); ++i)
        addTab(i + 1, groups[i].emojis.isEmpty() ? QString() : groups[i].emojis.first().text, groups[i].name);
    bar->addStretch();
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("emojiSearch"));
    m_search->setPlaceholderText(t().core.searchPlaceholder);
    m_search->setAccessibleName(t().core.search);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(140);
    m_search->setMaximumWidth(220);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { background: ") + cssColor(colorAt(Qt::black, 0.12)) +
        QStringLiteral("; color: white; border: none; border-radius: 10px; padding: 4px 10px; }"));
    bar->addWidget(m_search);
    layout->addLayout(bar);

    m_grid = new QListWidget(this);
    m_grid->setObjectName(QStringLiteral("emojiGrid"));
    m_grid->setViewMode(QListView::IconMode);
    // Adjust lays the items out again on every resize and Static stops dragging; uniform sizes
    // spare the view from measuring each item.
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setUniformItemSizes(true);
    m_grid->setGridSize(QSize(40, 40));
    m_grid->setFont(emojiFont(18));
    m_grid->setFrameShape(QFrame::NoFrame);
    // No item stays selected: a click only picks.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse tracking lets the hover style show while no button is pressed.
    m_grid->setMouseTracking(true);
    m_grid->setStyleSheet(QStringLiteral("QListWidget { background: transparent; color: white; }"
                                         "QListWidget::item:hover { background: ") +
                          cssColor(AppColors::whiteAt(0.1)) + QStringLiteral("; border-radius: 6px; }"));
    layout->addWidget(m_grid, 1);

    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) {
        // Clearing a search that held text emits textChanged, so runSearch first shows the old
        // category; the next line then replaces it with the clicked one.
        m_search->clear();
        showCategory(id);
    });
    connect(m_search, &QLineEdit::textChanged, this, &EmojiPanel::runSearch);
    // Clicks and activations both go through pick().
    connect(m_grid, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(item->text()); });
    connect(m_grid, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { pick(item->text()); });

    // When there is nothing recent, the panel opens on the first group instead of an empty tab 0.
    showCategory(m_recent.isEmpty() ? 1 : 0);
}

QStringList EmojiPanel::shownEmojis() const {
    QStringList shown;
    for (int i = 0; i < m_grid->count(); ++i)
        shown.append(m_grid->item(i)->text());
    return shown;
}

void EmojiPanel::fill(const QStringList &emojis, const QStringList &names) {
    // Updates stay off during the rebuild so that adding items does not repaint one by one;
    // afterwards the view returns to the first row.
    m_grid->setUpdatesEnabled(false);
    m_grid->clear();
    for (int i = 0; i < emojis.size(); ++i) {
        auto *item = new QListWidgetItem(emojis[i], m_grid);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(38, 38));
        // names may be shorter than emojis, or empty. The recent list passes none, so its items
        // get no tooltip or accessible text.
        if (i < names.size()) {
            item->setToolTip(names[i]);
            item->setData(Qt::AccessibleTextRole, names[i]);
        }
    }
    m_grid->setUpdatesEnabled(true);
    m_grid->scrollToTop();
}

void EmojiPanel::showCategory(int index) {
    const QList<EmojiGroup> &groups = EmojiTable::groups();
    // Out-of-range indices are clamped: a negative one gives 0 (recent), and with 9 groups a 12
    // gives 9, the last group.
    index = qBound(0, index, int(groups.size()));
    m_category = index;
    // Checking the tab in code keeps the bar in step when the category is set by a call rather
    // than a click; the exclusive group unchecks the other tabs.
    if (QAbstractButton *tab = m_tabs->button(index))
        tab->setChecked(true);
    if (index == 0) {
        fill(m_recent, {});
        return;
    }
    QStringList emojis, names;
    for (const Emoji &emoji : groups[index - 1].emojis) {
        emojis.append(emoji.text);
        names.append(emoji.name);
    }
    fill(emojis, names);
}

void EmojiPanel::runSearch(const QString &text) {
    // A query that is only spaces counts as empty.
    if (text.trimmed().isEmpty()) {
        // m_category below 0 (no category shown yet) falls back to the first group.
        showCategory(m_category < 0 ? 1 : m_category);
        return;
    }
    QStringList emojis, names;
    // Matches come in table order, capped by search's default limit.
    for (const Emoji &emoji : EmojiTable::search(text)) {
        emojis.append(emoji.text);
        names.append(emoji.name);
    }
    fill(emojis, names);
}

void EmojiPanel::pick(const QString &emoji) {
    if (emoji.isEmpty())
        return;
    // Removing before prepending keeps each emoji once, newest first. For example, picking the
    // third recent emoji moves it to the front and shifts the first two down.
    m_recent.removeAll(emoji);
    m_recent.prepend(emoji);
    // The oldest entries beyond kRecentLimit drop off the end.
    while (m_recent.size() > kRecentLimit)
        m_recent.removeLast();
    // The list is stored before the signal goes out.
    saveRecent();
    emit emojiPicked(emoji);
}

void EmojiPanel::saveRecent() {
    // The whole list is written each time, under kRecentKey.
    PrefsService::settings().setValue(QLatin1String(kRecentKey), m_recent);
}
