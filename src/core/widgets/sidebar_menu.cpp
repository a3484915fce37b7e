/*
 * Draws the seller console's side column and keeps it in step with SidebarProvider and the
 * interface locale. SidebarRow is a button drawn entirely by hand. SidebarMenu puts rows for the
 * menu table into a scroll area and rebuilds that list from scratch each time the provider
 * notifies or the locale changes. A row click only calls setPage or toggleSection on the provider,
 * and the notification that follows rebuilds the list. Picking a language sets the locale, which
 * relabels the menu through retranslate, and saves the choice in a detached task.
 */
#include "core/widgets/sidebar_menu.h"

#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/services/prefs_service.h"
#include "core/utils/app_colors.h"
#include "core/utils/css_color.h"
#include "core/utils/detached.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/assets/image_assets.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "i18n/interface_languages.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

namespace {

// Fill of a selected row.
const QColor kSelected(0x0A, 0x6A, 0x78);

// Keeps a closed drop-down from changing its choice by the mouse wheel or by arrow and letter keys: a
// wheel turn while scrolling past it would otherwise switch the interface language. The keys that open
// the list (Space, F4, Alt+Up/Down) still work, and the open list takes every key.
class ChoiceOnlyFromOpenList : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true eats the event before the combo box sees it. While the list is open, every
    // event passes.
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *box = qobject_cast<QComboBox *>(watched);
        if (!box || (box->view() && box->view()->isVisible()))
            return false;
        // Wheel turns are always eaten while the list is closed.
        if (event->type() == QEvent::Wheel)
            return true;
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Plain Up and Down would step through the languages and are eaten; with Alt held they
            // open the list and pass.
            return !(key->modifiers() & Qt::AltModifier);
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        case Qt::Key_Space:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Space opens the list, and the Tab keys move focus.
            return false;
        default:
            // Typing a letter would pick the first language that begins with it.
            return !key->text().isEmpty() && key->text().at(0).isPrint();
        }
    }
};

// A top-level entry has a page and an empty section. A section has a section key, no page and its
// children. The label member pointer is read again on every rebuild, so the text follows the
// current language.
struct MenuItem {
    QString key; // the label's key in the menu section of the string table
    QString StringsMenu::*label;
    QString icon;                 // top-level entries and sections only
    std::optional<MenuPage> page; // entries and sub-entries
    QString section;              // sections only
    QList<MenuItem> children;
};

// Built on first use and kept for the whole run; the order here is the order on screen. Two
// sub-entries lead to MenuPage::yordamchi, so both show as selected while it is the current page.
const QList<MenuItem> &menuItems() {
    static const QList<MenuItem> items{
        {"statistics", &StringsMenu::statistics, "analytics", MenuPage::statistika, {}, {}},
        {"products",
         &StringsMenu::products,
         "inventory",
         std::nullopt,
         "products",
         {{"addProduct", &StringsMenu::addProduct, {}, MenuPage::mahsulotQoshish, {}, {}},
          {"warehouse", &StringsMenu::warehouse, {}, MenuPage::zaxira, {}, {}}}},
        {"newOrders", &StringsMenu::newOrders, "basket", MenuPage::yangiBuyurtmaBilanIshlash, {}, {}},
        {"customers",
         &StringsMenu::customers,
         "support_agent",
         std::nullopt,
         "customers",
         {{"chat", &StringsMenu::chat, {}, MenuPage::buyurtmalar, {}, {}},
          {"customerComments", &StringsMenu::customerComments, {}, MenuPage::yordamchi, {}, {}}}},
        {"finance",
         &StringsMenu::finance,
         "wallet",
         std::nullopt,
         "finance",
         {{"reports", &StringsMenu::reports, {}, MenuPage::hisobotlar, {}, {}}}},
        {"settings",
         &StringsMenu::settings,
         "settings",
         std::nullopt,
         "settings",
         {{"profileInfo", &StringsMenu::profileInfo, {}, MenuPage::profilMalumotlari, {}, {}},
          {"changePassword", &StringsMenu::changePassword, {}, MenuPage::parolniAlmashtirish, {}, {}},
          {"paymentCards", &StringsMenu::paymentCards, {}, MenuPage::tolovKartalari, {}, {}}}},
        {"support",
         &StringsMenu::support,
         "help",
         std::nullopt,
         "help",
         {{"aboutApp", &StringsMenu::aboutApp, {}, MenuPage::yordamchi, {}, {}}}},
    };
    return items;
}

} // namespace

SidebarRow::SidebarRow(const QString &label, Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = font();
    f.setPointSize(m_look.fontPt);
    // The point size comes from the Look, so rows with different looks can differ in type size.
    setFont(f);
}

void SidebarRow::setSelected(bool selected) {
    m_selected = selected;
    // Also mirrored in a dynamic property, beside the flag that paintEvent reads.
    setProperty("selected", selected);
    update();
}

QSize SidebarRow::sizeHint() const {
    return QSize(SidebarMenu::kWidth, heightForWidth(SidebarMenu::kWidth));
}

// For a width of 296 with an icon, indent 16 and an arrow: left = 16 + 36 = 52, right = 296 − 16 −
// 24 = 256, so the label gets 204 pixels.
QRect SidebarRow::textRect(int width, int height) const {
    int left = m_look.indent;
    if (!m_look.icon.isEmpty())
        left += 20 + 16;
    int right = width - 16;
    if (m_look.arrow != Arrow::none)
        right -= 12 + 12;
    return QRect(left, 0, qMax(0, right - left), height);
}

int SidebarRow::heightForWidth(int width) const {
    // A room 10000 tall leaves only the width to limit wrapping. The 20 pixels add padding, and
    // the height never drops below the Look's height.
    const QRect room = textRect(width, 10000);
    const QRect needed = fontMetrics().boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, text());
    return qMax(m_look.height, needed.height() + 20);
}

void SidebarRow::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5); // a disabled row ignores clicks
    p.setPen(Qt::NoPen);
    QColor background = Qt::transparent;
    // Selection takes precedence over hover and press.
    if (m_selected)
        background = kSelected;
    else if (m_hovered || isDown())
        background = AppColors::whiteAt(0.05);
    if (background.alpha() > 0) {
        p.setBrush(background);
        p.drawRoundedRect(rect(), m_look.radius, m_look.radius);
    }
    // The focus ring is drawn only on rows that are not selected; a selected row already stands
    // out.
    if (hasFocus() && !m_selected) {
        p.setPen(QPen(QColor(0x00, 0xAD, 0xB5, 140), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

    const QRect label = textRect(width(), height());
    if (!m_look.icon.isEmpty()) {
        // The icon is cached and rebuilt only when it is missing or the screen's pixel ratio has
        // changed.
        if (m_icon.isNull() || !qFuzzyCompare(m_icon.devicePixelRatio(), devicePixelRatioF()))
            m_icon = AppIcons::pixmap(m_look.icon, 20, AppColors::whiteAt(0.7), devicePixelRatioF());
        p.drawPixmap(QPointF(m_look.indent, (height() - 20) / 2.0), m_icon);
    }
    if (m_look.arrow != Arrow::none) {
        const QString name =
            m_look.arrow == Arrow::up ? QStringLiteral("expand_less") : QStringLiteral("expand_more");
        const QPixmap arrow = AppIcons::pixmap(name, 12, AppColors::whiteAt(0.7), devicePixelRatioF());
        // The arrow sits 16 pixels in from the right edge and is centred vertically.
        p.drawPixmap(QPointF(width() - 16 - 12, (height() - 12) / 2.0), arrow);
    }
    p.setPen(AppColors::whiteAt(m_look.textOpacity));
    p.setFont(font());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}

SidebarMenu::SidebarMenu(QWidget *parent)
    : QWidget(parent)
    , m_sidebar(Providers::of<SidebarProvider>()) {
    setObjectName(QStringLiteral("sidebarMenu"));
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 1, 0); // the right edge line stays visible
    column->setSpacing(0);

    // 1. The brand band.
    auto *band = new QLabel(this);
    band->setObjectName(QStringLiteral("sidebarBrand"));
    band->setAccessibleName(QStringLiteral("Zarn"));
    band->setAlignment(Qt::AlignCenter);
    // A fixed height keeps the band from growing with the scroll area.
    band->setFixedHeight(70);
    band->setStyleSheet(QStringLiteral("background-color: #0A6A78;"));
    band->setPixmap(ImageAssets::fitted(QString::fromLatin1(ImageAssets::brandLogo), QSize(400, 30),
                                        devicePixelRatioF()));
    column->addWidget(band);

    // 2. The entries, scrolling when they do not fit.
    m_scroll = transparentScroll(QStringLiteral("sidebarEntries"), this);
    // A stretch of 1 gives the scroll area all spare height, so the rows below stay at the bottom.
    column->addWidget(m_scroll, 1);

    // 3. The divider.
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 61);"));
    column->addWidget(divider);

    // 4. The language row.
    auto *languageRow = new QWidget(this);
    auto *language = new QHBoxLayout(languageRow);
    language->setContentsMargins(20, 10, 20, 10);
    language->setSpacing(0);
    auto *globe = new QLabel(languageRow);
    globe->setPixmap(
        AppIcons::pixmap(QStringLiteral("language"), 20, AppColors::whiteAt(0.7), devicePixelRatioF()));
    globe->setFixedSize(20, 20);
    language->addWidget(globe);
    language->addSpacing(15);
    m_languageLabel = new QLabel(QStringLiteral("Til / Язык"), languageRow);
    m_languageLabel->setTextFormat(Qt::PlainText);
    m_languageLabel->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 179); font-size: 14pt;"));
    language->addWidget(m_languageLabel);
    language->addStretch();
    m_language = new QComboBox(languageRow);
    m_language->setObjectName(QStringLiteral("languageSelector"));
    m_language->setAccessibleName(QStringLiteral("Til / Язык"));
    m_languageLabel->setBuddy(m_language);
    for (const InterfaceLanguage &l : interfaceLanguages())
        m_language->addItem(l.nativeName, l.code());
    auto *list = new QListView(m_language);
    m_language->setView(list);
    // The filter is a child of the combo box and is deleted with it.
    m_language->installEventFilter(new ChoiceOnlyFromOpenList(m_language));
    m_language->setCursor(Qt::PointingHandCursor);
    m_language->setStyleSheet(QStringLiteral(
        "QComboBox { background: transparent; border: none; padding: 2px 4px; color: white; font-size: 13pt; "
        "}"
        "QComboBox:focus { border: none; }"
        "QComboBox::drop-down { border: none; width: 18px; subcontrol-origin: padding; subcontrol-position: "
        "center right; }"
        "QComboBox::down-arrow { image: url(:/assets/icons/expand_more.svg); width: 14px; height: 14px; }"
        "QComboBox QAbstractItemView { background-color: ") + cssColor(AppColors::opaqueGlass) +
        QStringLiteral("; color: white; border: 1px solid rgba(255, 255, 255, 31); "
                       "selection-background-color: #0A6A78; outline: none; padding: 4px; }"
                       "QComboBox QAbstractItemView::item { min-height: 28px; padding: 0 8px; }"));
    language->addWidget(m_language);
    column->addWidget(languageRow);
    // activated fires only when the user picks an item, so setting the index in retranslate()
    // never saves anything.
    connect(m_language, &QComboBox::activated, this, &SidebarMenu::onLanguagePicked);

    // 5. The sign-out row.
    auto *logoutRow = new QWidget(this);
    auto *logout = new QVBoxLayout(logoutRow);
    logout->setContentsMargins(20, 20, 20, 20);
    SidebarRow::Look look;
    look.icon = QStringLiteral("logout");
    look.fontPt = 16;
    look.indent = 12;
    look.radius = 8;
    look.height = 44;
    // Starts without text; retranslate() fills it in.
    m_logout = new SidebarRow(QString(), look, logoutRow);
    m_logout->setObjectName(QStringLiteral("sidebarLogout"));
    logout->addWidget(m_logout);
    column->addWidget(logoutRow);
    connect(m_logout, &SidebarRow::clicked, this, &SidebarMenu::signOutRequested);

    // Any change to the provider rebuilds the list. A locale change also relabels the language row
    // and the sign-out row.
    connect(&m_sidebar, &ChangeNotifier::changed, this, &SidebarMenu::rebuildEntries);
    connect(&LocaleSettings::instance(), &LocaleSettings::localeChanged, this, &SidebarMenu::retranslate);
    // The first call fills the whole menu.
    retranslate();
}

SidebarMenu::~SidebarMenu() = default;

QStringList SidebarMenu::languageCodes() {
    QStringList codes;
    for (const InterfaceLanguage &l : interfaceLanguages())
        codes.append(l.code());
    return codes;
}

void SidebarMenu::retranslate() {
    m_logout->setText(t().menu.logout);
    // Without the blocker, setting the index would emit the combo box's signals. A code that is
    // not in the list gives index -1, which leaves nothing selected.
    const QSignalBlocker blocker(m_language);
    const QString code = AppLocaleUtils::languageCode(LocaleSettings::instance().currentLocale());
    m_language->setCurrentIndex(m_language->findData(code));
    rebuildEntries();
}

void SidebarMenu::rebuildEntries() {
    const StringsMenu &texts = t().menu;
    // The state is read once, so every row in this build agrees with the same snapshot.
    const MenuPage current = m_sidebar.currentPage();
    const std::optional<QString> open = m_sidebar.openSection();

    // No parent yet; setWidget() below makes the scroll area its owner.
    auto *entries = new QWidget;
    entries->setObjectName(QStringLiteral("sidebarEntryList"));
    entries->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(entries);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4); // 2 above and 2 below every line

    // The lambdas connected below outlive this call, so they take the provider pointer and the
    // page or key by value, not through addEntry's references.
    SidebarProvider *sidebar = &m_sidebar;
    auto addEntry = [&](const MenuItem &item, bool sub) {
        SidebarRow::Look look;
        look.icon = item.icon;
        look.textOpacity = sub ? 0.6 : 0.7;
        look.indent = sub ? 40 : 16;
        auto *row = new SidebarRow(texts.*item.label, look, entries);
        row->setObjectName(QStringLiteral("menuEntry:") + item.key);
        // Comparing optionals means a section, whose page is empty, is never selected.
        row->setSelected(item.page == current);
        // Every item passed here must have a page; the table gives one to each top-level entry and
        // each child.
        const MenuPage page = *item.page;
        connect(row, &SidebarRow::clicked, sidebar, [sidebar, page] { sidebar->setPage(page); });
        column->addWidget(row);
    };
    for (const MenuItem &item : menuItems()) {
        if (item.section.isEmpty()) {
            addEntry(item, false);
            continue;
        }
        // With no open section, open is empty and no header counts as open.
        const bool isOpen = open == item.section;
        SidebarRow::Look look;
        look.icon = item.icon;
        look.arrow = isOpen ? SidebarRow::Arrow::up : SidebarRow::Arrow::down;
        auto *header = new SidebarRow(texts.*item.label, look, entries);
        header->setObjectName(QStringLiteral("menuSection:") + item.section);
        header->setProperty("open", isOpen);
        header->setAccessibleDescription(isOpen ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
        const QString key = item.section;
        // The toggle goes to the provider, whose notification rebuilds this list with the section
        // opened or closed.
        connect(header, &SidebarRow::clicked, sidebar, [sidebar, key] { sidebar->toggleSection(key); });
        column->addWidget(header);
        if (isOpen) {
            for (const MenuItem &child : item.children)
                addEntry(child, true);
        }
    }
    column->addStretch();

    // The old list may hold the row whose click led here: it goes once the click is over.
    const int scroll = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(entries);
    // A guarded pointer, so it reads null once the list widget is gone.
    m_entries = entries;
    if (m_scroll->verticalScrollBar())
        m_scroll->verticalScrollBar()->setValue(scroll);
}

void SidebarMenu::onLanguagePicked(int index) {
    // The combo box was filled in the order of interfaceLanguages(), so an index from it maps onto
    // the same entry.
    if (index < 0 || index >= interfaceLanguages().size())
        return;
    const InterfaceLanguage &picked = interfaceLanguages()[index];
    // Setting the locale emits localeChanged, which runs retranslate() and rebuilds the menu in
    // the new language.
    LocaleSettings::instance().setLocale(picked.locale);
    // The save runs detached, with a description for it, so the menu does not wait for it.
    startDetached(PrefsService::saveLocale(AppLocaleUtils::languageCode(picked.locale)),
                  QStringLiteral("Saving the interface language"));
}

void SidebarMenu::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Fills the column's background and the 1-pixel line at its right edge.
    p.fillRect(rect(), AppColors::glassBackground);
    p.fillRect(QRect(width() - 1, 0, 1, height()), AppColors::whiteAt(0.1));
}
