#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QApplication;
class QWidget;

// The frosted look of the consoles' glass panels (frames with the property panel="glass"): under the
// theme's translucent fill each panel shows a blurred copy of what lies beneath it (the backgrounds of
// its window and of the widgets it sits in). The copy is made once and kept; it is made again only
// when the panel's place or size in its window, the window's size or the screen's pixel ratio change.
// A panel taller than its window (a card holding a long text in a scrolled page) gets a copy of the part
// of it that shows, so its cost follows the window, not the panel.
// Installed once by the theme for the whole application.
class GlassBackdrop : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlur = 15;
    static constexpr int kRadius = 12;

    static void install(QApplication &app);
    // How often the backdrop of `panel` has been made (tests: the cache holds between paints).
    static int renderCount(const QWidget *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Key {
        QPoint at;
        QSize size;
        QSize window;
        QRect part; // the part of the panel the copy is made for
        qreal dpr = 1;
        bool operator==(const Key &) const = default;
    };
    struct Entry {
        Key key;
        QImage image;
        int renders = 0;
    };

    static GlassBackdrop &instance();
    static bool isGlass(const QObject *object);
    static Key keyOf(const QWidget *panel);
    void paintBackdrop(QWidget *panel);
    static QImage renderBackdrop(const QWidget *panel, const Key &key);

    QHash<const QWidget *, Entry> m_entries;
};
