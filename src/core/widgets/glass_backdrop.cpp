#include "core/widgets/glass_backdrop.h"

#include "core/widgets/soft_shadow.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QWidget>
#include <QtMath>

GlassBackdrop &GlassBackdrop::instance() {
    static GlassBackdrop *backdrop = new GlassBackdrop;
    return *backdrop;
}

void GlassBackdrop::install(QApplication &app) {
    GlassBackdrop &backdrop = instance();
    app.removeEventFilter(&backdrop); // once, however often the theme is applied
    app.installEventFilter(&backdrop);
}

int GlassBackdrop::renderCount(const QWidget *panel) {
    return instance().m_entries.value(panel).renders;
}

bool GlassBackdrop::isGlass(const QObject *object) {
    return object->isWidgetType() && object->property("panel").toString() == QLatin1String("glass");
}

GlassBackdrop::Key GlassBackdrop::keyOf(const QWidget *panel) {
    const QWidget *top = panel->window();
    return {panel->mapTo(top, QPoint(0, 0)), panel->size(), top->size(), panel->devicePixelRatioF()};
}

bool GlassBackdrop::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint && !m_rendering && isGlass(watched))
        paintBackdrop(static_cast<QWidget *>(watched));
    return false;
}

void GlassBackdrop::paintBackdrop(QWidget *panel) {
    auto found = m_entries.find(panel);
    if (found == m_entries.end()) {
        found = m_entries.insert(panel, Entry{});
        connect(panel, &QObject::destroyed, this, [this, panel] { m_entries.remove(panel); });
    }
    // A stale copy is made again after this paint, outside of any paint event.
    if (found->image.isNull() || !(found->key == keyOf(panel))) {
        schedule(panel);
        found = m_entries.find(panel);
        // Meanwhile the old copy serves while it fits the panel.
        if (found->image.isNull() || found->image.deviceIndependentSize().toSize() != panel->size())
            return;
    }
    QPainter p(panel);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(panel->rect()), kRadius, kRadius);
    p.setClipPath(shape);
    p.drawImage(QPointF(0, 0), found->image);
    // The style sheet painted the glass fill and rim before this paint event: paint them again over
    // the copy.
    p.setClipping(false);
    QStyleOption option;
    option.initFrom(panel);
    panel->style()->drawPrimitive(QStyle::PE_Widget, &option, &p, panel);
}

void GlassBackdrop::schedule(QWidget *panel) {
    Entry &entry = m_entries[panel];
    if (entry.pending)
        return;
    entry.pending = true;
    QPointer<QWidget> guard(panel);
    QTimer::singleShot(0, this, [this, guard] {
        if (!guard)
            return;
        m_entries[guard.data()].pending = false;
        renderBackdrop(guard.data());
    });
}

// What lies beneath: each ancestor's own painting (its background and paint event, not its other
// children), from the window down to the panel's parent, around the panel's rectangle; then blurred
// and cut to the panel. The margin keeps the blur's edges from fading.
void GlassBackdrop::renderBackdrop(QWidget *panel) {
    if (!panel->isVisible() || panel->size().isEmpty())
        return;
    const Key key = keyOf(panel);
    QList<QWidget *> chain;
    for (QWidget *w = panel->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.prepend(w);
    const int margin = 2 * kBlur;
    const QSize around = key.size + QSize(2 * margin, 2 * margin);
    QImage image(around, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    m_rendering = true;
    for (QWidget *ancestor : chain) {
        // Only the part inside the ancestor is drawn, at its own place in the copy.
        const QRect area(panel->mapTo(ancestor, QPoint(-margin, -margin)), around);
        const QRect inside = area & ancestor->rect();
        if (!inside.isEmpty())
            ancestor->render(&image, inside.topLeft() - area.topLeft(), QRegion(inside),
                             QWidget::DrawWindowBackground);
    }
    m_rendering = false;
    // A half-sized copy: a blur of 15 loses nothing at that resolution.
    image = image.scaled(around / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    SoftShadow::blur(image, kBlur / 2);
    image = image.copy(QRect(QPoint(margin / 2, margin / 2), key.size / 2));
    const QSize full(qMax(1, qCeil(key.size.width() * key.dpr)), qMax(1, qCeil(key.size.height() * key.dpr)));
    image = image.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(key.dpr);

    Entry &entry = m_entries[panel];
    entry.key = key;
    entry.image = image;
    ++entry.renders;
    panel->update();
}
