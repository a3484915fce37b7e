/*
 * Builds the moderation console's left column and its menu entries. Each ModeratorMenuItem writes
 * its page into the shared ModeratorNavigation::currentPage() notifier when clicked, and repaints
 * whenever that notifier changes, so the highlighted entry follows the current page however it was
 * set. ModeratorSidebar stacks the pink band, the three entries (also kept in m_items) and a
 * sign-out button, and re-emits the button's click as signOutRequested. The entries and the
 * sidebar's own background are painted by hand; the band and the sign-out button use style sheets.
 */
#include "features/moderator/presentation/widgets/moderator_sidebar.h"

#include "core/utils/app_colors.h"
#include "core/widgets/assets/app_icons.h"
#include "features/moderator/presentation/widgets/moderator_ui.h"
#include "i18n/translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Edge of the icon in pixels, used both to request the pixmap and to centre it vertically.
constexpr int kIconSize = 20;
// Height returned by sizeHint; with the fixed vertical size policy every entry keeps it.
constexpr int kItemHeight = 48;
} // namespace

ModeratorMenuItem::ModeratorMenuItem(const QString &iconName, const QString &title, ModeratorMenuPage page,
                                     QWidget *parent)
    : QAbstractButton(parent)
    , m_page(page)
    , m_iconName(iconName) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A click only sets the shared page; whatever follows the notifier reacts to the change from
    // there.
    connect(this, &QAbstractButton::clicked, this,
            [this] { ModeratorNavigation::currentPage().setValue(m_page); });
    // Every entry listens, so when one becomes current the previous one also repaints and loses
    // its pink; qOverload picks the no-argument update() slot.
    connect(&ModeratorNavigation::currentPage(), &ChangeNotifier::changed, this,
            qOverload<>(&QWidget::update));
}

// Derived from the notifier on each call rather than stored, so it cannot drift from the shared
// page.
bool ModeratorMenuItem::isCurrent() const {
    return ModeratorNavigation::currentPage().value() == m_page;
}

QSize ModeratorMenuItem::sizeHint() const {
    return {ModeratorSidebar::kWidth, kItemHeight};
}

void ModeratorMenuItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 2 px above and below the entry's face.
    const QRect face = rect().adjusted(0, 2, 0, -2);
    // The current page's pink takes precedence: a current entry under the pointer or with focus
    // stays pink instead of taking the faint hover tint.
    if (isCurrent())
        p.fillRect(face, AppColors::moderatorPink);
    else if (underMouse() || hasFocus())
        p.fillRect(face, AppColors::whiteAt(0.05));
    const QColor ink = AppColors::whiteAt(0.7);
    const int left = 16;
    // Icon top is the face's centre minus half the icon plus 1; for the 48 px entry the face spans
    // y 2 to 45, its centre is 23, so the icon starts at 14.
    p.drawPixmap(left, face.center().y() - kIconSize / 2 + 1,
                 AppIcons::pixmap(m_iconName, kIconSize, ink, devicePixelRatioF()));
    QFont f = font();
    f.setPointSize(14);
    p.setFont(f);
    p.setPen(ink);
    // Text starts 16 + 20 + 32 = 68 px from the left and stops 12 px before the right edge; a
    // longer title is cut with an ellipsis.
    const QRect textRect = face.adjusted(left + kIconSize + 32, 0, -12, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, textRect.width()));
}

ModeratorSidebar::ModeratorSidebar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("moderatorSidebar"));
    setFixedWidth(kWidth);
    const auto &texts = t().moderator;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("moderatorBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    // WA_StyledBackground lets this plain QWidget draw the style sheet's background; the
    // object-name selector keeps the rule from reaching the title.
    band->setStyleSheet(QStringLiteral("#moderatorBand { background-color: ") +
                        cssColor(AppColors::moderatorPink) + QStringLiteral("; }"));
    auto *bandRow = new QVBoxLayout(band);
    bandRow->setContentsMargins(0, 20, 0, 20);
    auto *title =
        ModeratorUi::label(QStringLiteral("MODERATOR"),
                           QStringLiteral("color: white; font-size: 18pt; font-weight: bold;"), band);
    title->setObjectName(QStringLiteral("moderatorBandTitle"));
    QFont spaced = title->font();
    // Adds 2 px absolute letter spacing to the title's font.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    title->setFont(spaced);
    title->setAlignment(Qt::AlignCenter);
    bandRow->addWidget(title);
    column->addWidget(band);

    column->addSpacing(8);
    // The order of these calls is both the visual order and the order of m_items.
    column->addWidget(_buildMenuItem(QStringLiteral("dashboard"), texts.home, ModeratorMenuPage::dashboard));
    column->addWidget(_buildMenuItem(QStringLiteral("person_search"), texts.pendingProfiles,
                                     ModeratorMenuPage::pendingProfiles));
    column->addWidget(_buildMenuItem(QStringLiteral("shopping_bag"), texts.pendingProducts,
                                     ModeratorMenuPage::pendingProducts));
    // The stretch pushes the sign-out button to the bottom of the column.
    column->addStretch(1);

    auto *logout = new QPushButton(AppIcons::icon(QStringLiteral("logout"), 15, AppColors::whiteAt(0.7)),
                                   texts.logout, this);
    logout->setObjectName(QStringLiteral("moderatorLogout"));
    logout->setAccessibleName(texts.logout);
    logout->setIconSize(QSize(15, 15));
    logout->setCursor(Qt::PointingHandCursor);
    logout->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 8px;"
                                         " text-align: left; font-size: 16pt; color: ") +
                          cssColor(AppColors::whiteAt(0.7)) +
                          QStringLiteral("; } QPushButton:hover, QPushButton:focus { background-color: ") +
                          cssColor(AppColors::whiteAt(0.05)) + QStringLiteral("; }"));
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 20, 20, 20);
    footer->addWidget(logout);
    column->addLayout(footer);
    // The sidebar does not sign out itself; it only forwards the click.
    connect(logout, &QPushButton::clicked, this, &ModeratorSidebar::signOutRequested);
}

ModeratorMenuItem *ModeratorSidebar::_buildMenuItem(const QString &iconName, const QString &title,
                                                    ModeratorMenuPage page) {
    auto *item = new ModeratorMenuItem(iconName, title, page, this);
    // Names differ per page because they carry the enum's integer value.
    item->setObjectName(QStringLiteral("moderatorMenuItem") + QString::number(int(page)));
    m_items.append(item);
    return item;
}

void ModeratorSidebar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::glassBackground);
    // After the glass fill, a 1 px column at the right edge in 10 % white divides the sidebar from
    // the content.
    p.fillRect(QRect(width() - 1, 0, 1, height()), AppColors::whiteAt(0.1));
}
