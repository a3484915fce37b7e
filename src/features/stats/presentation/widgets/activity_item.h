#pragma once

#include "features/stats/presentation/widgets/hover_glass_button.h"

#include <optional>

// One activity row of the statistics page: the activity's name on the left, its count and unit on the
// right. The mouse over it lightens it and gives it a teal rim. A click opens the companies of the
// activity, unless no loaded activity type has its name (id -1).
class ActivityItem : public HoverGlassButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    struct Item {
        QString name;
        int count = 0;
        qint64 id = -1;
    };

    ActivityItem(Item item, std::optional<qint64> regionId, std::optional<QString> regionName,
                 QWidget *parent = nullptr);

    const Item &item() const { return m_item; }
    std::optional<qint64> regionId() const { return m_regionId; }
    std::optional<QString> regionName() const { return m_regionName; }
    // The text on the right: the count, a blank and the unit.
    QString countText() const;

    QSize sizeHint() const override { return {240, kHeight}; }
    QSize minimumSizeHint() const override { return {80, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void open();

    Item m_item;
    std::optional<qint64> m_regionId;
    std::optional<QString> m_regionName;
};
