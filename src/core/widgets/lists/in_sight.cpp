#include "core/widgets/lists/in_sight.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

// The property that marks a list, true when it tells its cards.
constexpr char kListProperty[] = "inSightList";
// The name of the small object that holds a widget's watch, a child of the widget.
const QString &watchName() {
    static const QString name = QStringLiteral("inSightWatch");
    return name;
}

class WatchHolder : public QObject {
public:
    WatchHolder(InSight::Watch watch, QObject *owner)
        : QObject(owner)
        , m_watch(std::move(watch)) {
        setObjectName(watchName());
    }
    void setWatch(InSight::Watch watch) { m_watch = std::move(watch); }
    void call(bool inSight) const {
        if (m_watch)
            m_watch(inSight);
    }

private:
    InSight::Watch m_watch;
};

WatchHolder *holderOf(const QObject *owner) {
    return dynamic_cast<WatchHolder *>(owner->findChild<QObject *>(watchName(), Qt::FindDirectChildrenOnly));
}

} // namespace

namespace InSight {

void markList(QWidget *list, bool tells) {
    list->setProperty(kListProperty, tells);
}

bool isHeld(const QWidget *widget) {
    for (const QWidget *parent = widget ? widget->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        const QVariant mark = parent->property(kListProperty);
        if (mark.isValid())
            return mark.toBool();
    }
    return false;
}

bool watch(QWidget *widget, Watch watch) {
    if (WatchHolder *holder = holderOf(widget))
        holder->setWatch(std::move(watch));
    else
        new WatchHolder(std::move(watch), widget);
    return isHeld(widget);
}

void tell(QWidget *card, bool inSight) {
    // Gathered first: a watch may change the card it is in.
    QList<QPointer<QObject>> holders;
    for (QObject *child : card->findChildren<QObject *>(watchName()))
        holders.append(child);
    for (const QPointer<QObject> &holder : holders) {
        if (auto *own = dynamic_cast<WatchHolder *>(holder.data()))
            own->call(inSight);
    }
}

} // namespace InSight
