#include "features/stats/presentation/widgets/activity_item.h"

#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/utils/app_colors.h"
#include "core/widgets/text/text_layout.h"
#include "i18n/translations.h"

#include <QPainter>

ActivityItem::ActivityItem(Item item, std::optional<qint64> regionId, std::optional<QString> regionName,
                           QWidget *parent)
    : HoverGlassButton(parent)
    , m_item(std::move(item))
    , m_regionId(regionId)
    , m_regionName(std::move(regionName)) {
    setObjectName(QStringLiteral("activityItem"));
    setText(TextLayout::mnemonicFree(m_item.name)); // a name with "&" is no shortcut
    setAccessibleName(m_item.name + QStringLiteral(": ") + countText());
    setToolTip(TextLayout::tip(m_item.name));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ActivityItem::open);
}

QString ActivityItem::countText() const {
    return QString::number(m_item.count) + QStringLiteral(" ") + t().statsScreen.unit;
}

void ActivityItem::open() {
    if (m_item.id == -1)
        return;
    Providers::of<SidebarProvider>().goToActivity(m_item.id, m_item.name, m_regionId, m_regionName);
}

void ActivityItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    paintGlassBox(p, box,
                  {AppColors::whiteAt(0.05), AppColors::whiteAt(0.12), AppColors::whiteAt(0.1),
                   AppColors::selectionTeal, 10});

    QFont countFont = font();
    countFont.setPointSize(13);
    countFont.setBold(true);
    const QString count = countText();
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    const QRectF inner = box.adjusted(14, 0, -14, 0);

    QFont nameFont = font();
    nameFont.setPointSize(13);
    nameFont.setBold(isHovered());
    p.setFont(nameFont);
    p.setPen(Qt::white);
    const QRectF nameBox(inner.left(), inner.top(), qMax(0.0, inner.width() - countWidth - 12),
                         inner.height());
    p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft,
               TextLayout::elided(m_item.name, nameFont, int(nameBox.width())));

    p.setFont(countFont);
    p.setPen(isHovered() ? AppColors::selectionTeal : QColor(Qt::white));
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, count);
}
