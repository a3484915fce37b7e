#include "core/widgets/language_dropdown.h"

#include "core/utils/app_colors.h"

#include "core/widgets/looks/soft_shadow.h"
#include "i18n/interface_languages.h"
#include "i18n/locale_settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>

namespace {

const InterfaceLanguage &currentItem() {
    return interfaceLanguage(LocaleSettings::instance().currentLocale());
}

const QString kTooltip = QStringLiteral("Til / Language");
const QColor kNearBlack(0x21, 0x21, 0x21);
const QColor kBoxFill(0xF1, 0xF3, 0xF5);
const QColor kBoxBorder(0xE2, 0xE5, 0xE9);
const QColor kIconGrey(0x5F, 0x6B, 0x76);
constexpr int kMenuRadius = 12;
constexpr int kMenuShadowMargin = 12; // room around the menu for its shadow
constexpr int kMenuWidth = 220;

QFont sizedFont(qreal points, int weight = QFont::Normal) {
    QFont f = QApplication::font();
    f.setPointSizeF(points);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The globe of the language icon, 18 × 18, drawn in `color`.
void drawGlobe(QPainter &p, const QRectF &box, const QColor &color) {
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    p.drawEllipse(QRectF(7.5, 3, 9, 18));
    p.restore();
}

void drawChevron(QPainter &p, const QRectF &box, const QColor &color) {
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)});
    p.restore();
}

void drawCheck(QPainter &p, const QRectF &box, const QColor &color) {
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)});
    p.restore();
}

// One entry of the open menu: the flag, the name, and for the current language a check mark.
class _LanguageMenuItem : public QAbstractButton {
public:
    _LanguageMenuItem(const InterfaceLanguage &item, bool current, QWidget *parent)
        : QAbstractButton(parent)
        , m_item(item)
        , m_current(current) {
        setObjectName(QStringLiteral("languageItem_") + AppLocaleUtils::languageCode(item.locale));
        setText(item.nativeName);
        setCheckable(true);
        setChecked(current);
        setAccessibleName(item.nativeName);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(LanguageDropdown::kItemHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    AppLocale locale() const { return m_item.locale; }

protected:
    // A click chooses; it does not toggle the mark.
    void nextCheckState() override {}

    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
            focusNeighbour(event->key() == Qt::Key_Down);
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus())
            p.fillRect(rect(), QColor(0, 0, 0, hasFocus() ? 20 : 12));
        const int left = 16;
        p.setFont(sizedFont(20));
        p.setPen(kNearBlack);
        const QFontMetrics flagMetrics(p.font());
        const int flagWidth = flagMetrics.horizontalAdvance(m_item.flag);
        p.drawText(QRect(left, 0, flagWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_item.flag);
        const int textLeft = left + flagWidth + 12;
        p.setFont(sizedFont(14, m_current ? 700 : 400));
        p.setPen(m_current ? AppColors::brandOrange : kNearBlack);
        p.drawText(QRect(textLeft, 0, width() - textLeft - 44, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_item.nativeName);
        if (m_current)
            drawCheck(p, QRectF(width() - 16 - 20, (height() - 20) / 2.0, 20, 20), AppColors::brandOrange);
    }

private:
    // The next or previous entry of the menu takes the focus, wrapping around.
    void focusNeighbour(bool next) {
        const QList<_LanguageMenuItem *> siblings =
            parentWidget()->findChildren<_LanguageMenuItem *>(QString(), Qt::FindDirectChildrenOnly);
        const qsizetype at = siblings.indexOf(this);
        if (at < 0 || siblings.isEmpty())
            return;
        const qsizetype count = siblings.size();
        siblings.at((at + (next ? 1 : count - 1)) % count)->setFocus(Qt::TabFocusReason);
    }

    InterfaceLanguage m_item;
    bool m_current;
};

// The open menu: a white card with rounded corners and a shadow, one item per language.
class _LanguageMenu : public QWidget {
public:
    explicit _LanguageMenu(QWidget *owner)
        : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
        setObjectName(QStringLiteral("languageMenu"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        setToolTip(kTooltip);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kMenuShadowMargin, kMenuShadowMargin - 4 + 8, kMenuShadowMargin,
                                   kMenuShadowMargin + 4 + 8);
        column->setSpacing(0);
        const AppLocale current = currentItem().locale;
        for (const InterfaceLanguage &item : interfaceLanguages()) {
            auto *entry = new _LanguageMenuItem(item, item.locale == current, this);
            column->addWidget(entry);
            m_items.append(entry);
        }
        setFixedSize(kMenuWidth + 2 * kMenuShadowMargin, sizeHint().height());
    }

    const QList<_LanguageMenuItem *> &items() const { return m_items; }

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card =
            QRectF(rect()).adjusted(kMenuShadowMargin, kMenuShadowMargin - 4, -kMenuShadowMargin, -kMenuShadowMargin - 4);
        QPainterPath shape;
        shape.addRoundedRect(card.translated(0, 4), kMenuRadius, kMenuRadius);
        SoftShadow::draw(p, QPointF(0, 0),
                         SoftShadow::render(size(), shape, QColor(0, 0, 0, 70), 10, devicePixelRatioF()));
        QPainterPath cardPath;
        cardPath.addRoundedRect(card, kMenuRadius, kMenuRadius);
        p.fillPath(cardPath, Qt::white);
    }

private:
    QList<_LanguageMenuItem *> m_items;
};

} // namespace

LanguageDropdown::LanguageDropdown(QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("languageDropdown"));
    setToolTip(kTooltip);
    setAccessibleDescription(kTooltip);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &LanguageDropdown::openMenu);
    connect(&LocaleSettings::instance(), &LocaleSettings::localeChanged, this, &LanguageDropdown::refresh);
    refresh();
}

AppLocale LanguageDropdown::shownLocale() const {
    return currentItem().locale;
}

void LanguageDropdown::refresh() {
    const InterfaceLanguage &item = currentItem();
    setText(item.flag + QStringLiteral(" ") + item.nativeName);
    setAccessibleName(item.nativeName);
    updateGeometry();
    update();
}

QSize LanguageDropdown::sizeHint() const {
    const InterfaceLanguage &item = currentItem();
    const QFontMetrics flag(sizedFont(16));
    const QFontMetrics label(sizedFont(14, QFont::Medium));
    // padding, icon, gap, flag, gap, label, gap, arrow, padding
    const int width = 12 + 18 + 8 + flag.horizontalAdvance(item.flag) + 6 +
                      label.horizontalAdvance(item.nativeName) + 6 + 20 + 10;
    return {width, 40};
}

void LanguageDropdown::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    p.fillPath(path, isDown() ? kBoxBorder : kBoxFill);
    p.setPen(QPen(hasFocus() ? AppColors::brandOrange : kBoxBorder, hasFocus() ? 1.5 : 1));
    p.drawPath(path);

    const InterfaceLanguage &item = currentItem();
    int x = 12;
    drawGlobe(p, QRectF(x, (height() - 18) / 2.0, 18, 18), kIconGrey);
    x += 18 + 8;
    p.setFont(sizedFont(16));
    p.setPen(kNearBlack);
    const int flagWidth = QFontMetrics(p.font()).horizontalAdvance(item.flag);
    p.drawText(QRect(x, 0, flagWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, item.flag);
    x += flagWidth + 6;
    p.setFont(sizedFont(14, QFont::Medium));
    const int labelWidth = QFontMetrics(p.font()).horizontalAdvance(item.nativeName);
    p.drawText(QRect(x, 0, labelWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, item.nativeName);
    x += labelWidth + 6;
    drawChevron(p, QRectF(x, (height() - 20) / 2.0, 20, 20), kIconGrey);
}

void LanguageDropdown::openMenu() {
    if (m_menu)
        return;
    auto *menu = new _LanguageMenu(this);
    for (_LanguageMenuItem *entry : menu->items()) {
        const AppLocale locale = entry->locale();
        connect(entry, &QAbstractButton::clicked, this, [this, locale] { choose(locale); });
    }
    // The card's top-left corner lies 44 below the selector's top-left corner, kept on the screen.
    QPoint topLeft = mapToGlobal(QPoint(0, kMenuOffset)) - QPoint(kMenuShadowMargin, kMenuShadowMargin - 4);
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - menu->width() + 1)));
        topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() - menu->height() + 1)));
    }
    menu->move(topLeft);
    m_menu = menu;
    menu->show();
    for (_LanguageMenuItem *entry : menu->items()) {
        if (entry->isChecked())
            entry->setFocus(Qt::PopupFocusReason);
    }
}

QRect LanguageDropdown::menuCardGeometry() const {
    if (!m_menu)
        return {};
    return m_menu->geometry().adjusted(kMenuShadowMargin, kMenuShadowMargin - 4, -kMenuShadowMargin, -kMenuShadowMargin - 4);
}

void LanguageDropdown::choose(AppLocale locale) {
    if (m_menu)
        m_menu->close();
    // Only a real change of language goes further; the current one changes nothing.
    if (locale != LocaleSettings::instance().currentLocale())
        LocaleSettings::instance().setLocale(locale);
}
