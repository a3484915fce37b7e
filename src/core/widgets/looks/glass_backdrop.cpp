#include "core/widgets/looks/glass_backdrop.h"

#include "core/widgets/looks/soft_shadow.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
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
    QRect part = panel->rect();
    if (panel->height() > top->height()) {
        // What of it shows, in bands of half the window so that a scroll makes a copy now and then.
        const QRect shown = panel->visibleRegion().boundingRect();
        const int band = qMax(1, top->height() / 2);
        const int from = shown.isEmpty() ? 0 : shown.top() / band * band;
        const int to = shown.isEmpty() ? top->height() : (shown.bottom() / band + 1) * band;
        part = QRect(0, from, panel->width(), qMin(panel->height(), to + band) - from);
    }
    QPoint at = panel->mapTo(top, QPoint(0, 0));
    if (part != panel->rect())
        at.setY(0); // a scroll inside the band keeps the copy: it moves with the panel
    return {at, panel->size(), top->size(), part, panel->devicePixelRatioF()};
}

bool GlassBackdrop::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint && isGlass(watched))
        paintBackdrop(static_cast<QWidget *>(watched));
    return false;
}

void GlassBackdrop::paintBackdrop(QWidget *panel) {
    if (panel->size().isEmpty())
        return;
    auto found = m_entries.find(panel);
    if (found == m_entries.end()) {
        found = m_entries.insert(panel, Entry{});
        connect(panel, &QObject::destroyed, this, [this, panel] { m_entries.remove(panel); });
    }
    const Key key = keyOf(panel);
    if (found->image.isNull() || !(found->key == key)) {
        found->image = renderBackdrop(panel, key);
        found->key = key;
        ++found->renders;
    }
    QPainter p(panel);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(panel->rect()), kRadius, kRadius);
    p.setClipPath(shape);
    p.drawImage(QPointF(key.part.topLeft()), found->image);
    // The style sheet painted the glass fill and rim before this paint event: paint them again over
    // the copy.
    p.setClipping(false);
    QStyleOption option;
    option.initFrom(panel);
    panel->style()->drawPrimitive(QStyle::PE_Widget, &option, &p, panel);
}

// What lies beneath: the backgrounds of the panel's ancestors, from the window down to its parent
// (palette fills and style-sheet backgrounds), around the panel's rectangle; then blurred and cut to
// the panel. The margin keeps the blur's edges from fading. Nothing is asked to paint itself here, so
// making the copy has no effect on the widgets.
QImage GlassBackdrop::renderBackdrop(const QWidget *panel, const Key &key) {
    QList<const QWidget *> chain;
    for (const QWidget *w = panel->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.prepend(w);
    const int margin = 32; // about twice the blur, a whole number of the copy's pixels
    const QSize around = key.part.size() + QSize(2 * margin, 2 * margin);
    QImage image(around, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        for (const QWidget *ancestor : chain) {
            p.save();
            p.translate(-panel->mapTo(ancestor, key.part.topLeft() - QPoint(margin, margin)));
            p.setClipRect(ancestor->rect());
            if (ancestor->isWindow() || ancestor->autoFillBackground())
                p.fillRect(ancestor->rect(), ancestor->palette().brush(ancestor->backgroundRole()));
            if (ancestor->testAttribute(Qt::WA_StyledBackground)) {
                QStyleOption option;
                option.initFrom(ancestor);
                ancestor->style()->drawPrimitive(QStyle::PE_Widget, &option, &p, ancestor);
            }
            p.restore();
        }
    }
    // A copy at a quarter of the size: a blur of 15 loses nothing at that resolution, and a large
    // panel's copy is made in a moment.
    constexpr int kShrink = 4;
    image = image.scaled(around / kShrink, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    SoftShadow::blur(image, kBlur / kShrink);
    image = image.copy(QRect(QPoint(margin / kShrink, margin / kShrink), key.part.size() / kShrink));
    const QSize full(qMax(1, qCeil(key.part.width() * key.dpr)), qMax(1, qCeil(key.part.height() * key.dpr)));
    image = image.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(key.dpr);
    return image;
}
