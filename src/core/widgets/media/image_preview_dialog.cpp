/*
 * Builds the photo preview and the views it and the remote photo use. ImagePreviewDialog::open
 * sizes a box from the host window, puts a header bar and either a PanZoomView or a broken-picture
 * view on a card, and opens it in an OverlayDialog. PanZoomView shows one QImage as a pixmap item
 * in its own scene and zooms between 1 and its maximum times the fitted size. Once setSource gives
 * it a PictureUpgrade, it asks for a larger copy on zoom, resize or screen change, and showLarger
 * swaps each copy in. RemotePhotoView shows a cached copy at once or loads one behind a progress
 * ring, then presents a PanZoomView or a failure notice and emits stateChanged; firstBox gives the
 * box it asks for first.
 */
#include "core/widgets/media/image_preview_dialog.h"

#include "core/services/image_loader.h"
#include "core/utils/detached.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/media/network_image_view.h"
#include "core/widgets/media/picture_upgrade.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/looks/progress_ring.h"
#include "core/widgets/text/elided_label.h"
#include "i18n/translations.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// Zoom is measured against the fitted size, so 1.0 keeps the whole picture in view and it never
// shrinks below that.
constexpr qreal kMinZoom = 1.0;

// The picture with rounded corners (in the picture's own pixels, scaled to its shown size later).
QPixmap roundedPixmap(const QImage &image, qreal radius) {
    // A radius of zero or less skips clipping; RemotePhotoView passes 0.
    if (radius <= 0)
        return QPixmap::fromImage(image);
    // Premultiplied ARGB keeps the corners outside the clip transparent.
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the cut-off corners would show
    // garbage.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(out.rect()), radius, radius);
    p.setClipPath(clip);
    p.drawImage(0, 0, image);
    p.end();
    return QPixmap::fromImage(out);
}

// Paints its own translucent rounded backdrop; styled backgrounds are off, so style sheets do not
// paint behind it.
class _HeaderBar : public QWidget {
public:
    explicit _HeaderBar(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("imagePreviewHeader"));
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Black at alpha 138, the same dim the overlay dialog is given.
        p.setBrush(QColor(0, 0, 0, 138));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};
} // namespace

// maxZoom is raised to at least kMinZoom, so zoomBy's bounds never cross.
PanZoomView::PanZoomView(const QImage &image, qreal cornerRadius, QWidget *parent, qreal maxZoom)
    : QGraphicsView(parent)
    , m_picture(image)
    , m_cornerRadius(cornerRadius)
    , m_maxZoom(qMax(kMinZoom, maxZoom)) {
    setObjectName(QStringLiteral("previewView"));
    auto *scene = new QGraphicsScene(this);
    m_item = scene->addPixmap(roundedPixmap(image, cornerRadius));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    setScene(scene);
    // The scene rect stays at the first copy's bounds; showLarger scales every later copy into it,
    // so scene coordinates, zoom and pan never change.
    setSceneRect(m_item->boundingRect());
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Zoom keeps the point under the cursor in place.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setRenderHint(QPainter::SmoothPixmapTransform);
    setFocusPolicy(Qt::StrongFocus);
}

// Deleting a null pointer is a no-op, so a first call is fine; the want right away covers a view
// already shown larger than the held copy.
void PanZoomView::setSource(const QUrl &source, const PictureBox &held) {
    delete m_upgrade;
    m_upgrade = new PictureUpgrade(source, held, this);
    connect(m_upgrade, &PictureUpgrade::arrived, this, &PanZoomView::showLarger);
    wantLarger();
}

PictureBox PanZoomView::neededBox() const {
    return PictureUpgrade::boxIn(this, m_zoom);
}

bool PanZoomView::event(QEvent *event) {
    // Moved to a screen of another ratio: more device pixels for the same size.
    if (event->type() == QEvent::ScreenChangeInternal)
        wantLarger();
    return QGraphicsView::event(event);
}

// Does nothing until setSource has made an upgrade.
void PanZoomView::wantLarger() {
    if (m_upgrade)
        m_upgrade->want(neededBox());
}

// A larger copy takes the place of the one shown, in the same place of the scene: the view's zoom and
// pan stay as they are.
void PanZoomView::showLarger(const QImage &image) {
    // Null copies and ones not wider than the shown one are dropped, so an equal or smaller copy
    // never replaces it.
    if (image.isNull() || image.width() <= m_picture.width() || m_picture.isNull())
        return;
    // Example: first copy 800 wide (scene width 800), new copy 1600 wide gives scale 0.5, so the
    // item keeps the same scene size.
    const qreal scale = sceneRect().width() / image.width();
    m_picture = image;
    // The radius is kept in the first copy's pixels: 8 divided by a scale of 0.5 gives 16 in the
    // new copy, the same corners on screen.
    m_item->setPixmap(roundedPixmap(image, m_cornerRadius / scale));
    m_item->setScale(scale);
}

// Drops any zoom, fits the scene into the viewport keeping its ratio, and calls that zoom 1.
void PanZoomView::fitWhole() {
    resetTransform();
    fitInView(sceneRect(), Qt::KeepAspectRatio);
    m_zoom = 1.0;
}

// Example with a maximum of 8: zoom 6.4 times 1.25 gives 8 and a relative scale of 1.25; the next
// press bounds 10 to 8, equal, and returns.
void PanZoomView::zoomBy(qreal factor) {
    const qreal next = qBound(kMinZoom, m_zoom * factor, m_maxZoom);
    if (qFuzzyCompare(next, m_zoom))
        return;
    scale(next / m_zoom, next / m_zoom);
    m_zoom = next;
    // From here on resizes no longer refit the picture; nothing in this code clears the flag.
    m_userZoomed = true;
    wantLarger();
}

void PanZoomView::wheelEvent(QWheelEvent *event) {
    // Integer division by 120 per notch: deltas under 120 give no zoom, and larger ones still zoom
    // by a single step of 1.25 or 0.8.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        zoomBy(steps > 0 ? 1.25 : 0.8);
    // Accepted even without a step, so the wheel neither scrolls the view nor reaches the parent.
    event->accept();
}

void PanZoomView::keyPressEvent(QKeyEvent *event) {
    // Equal is taken with Plus so the unshifted key zooms in; other keys fall through to the
    // view's scrolling.
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
        zoomBy(1.25);
    else if (event->key() == Qt::Key_Minus)
        zoomBy(0.8);
    else
        QGraphicsView::keyPressEvent(event);
}

// The picture is refitted until the user zooms, and a larger copy may be needed at any new size.
void PanZoomView::resizeEvent(QResizeEvent *event) {
    QGraphicsView::resizeEvent(event);
    if (!m_userZoomed)
        fitWhole();
    wantLarger();
}

RemotePhotoView::RemotePhotoView(const QUrl &url, qreal maxZoom, const QString &failureText, QWidget *parent)
    : QWidget(parent)
    , m_maxZoom(maxZoom)
    , m_failureText(failureText) {
    setObjectName(QStringLiteral("remotePhoto"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_url = url;
    // Fitted whole into the window it opens over, in its device pixels; zoomed, it asks for more.
    m_box = ImagePreviewDialog::firstBox(parent);
    // A picture the run already holds is shown at once, without a ring turning for a moment.
    const QImage held = ImageLoader::instance().cached(url, m_box);
    // On a cache hit no ring and no cancel token are made, so the destructor has nothing to
    // cancel.
    if (!held.isNull()) {
        present(held);
        return;
    }
    m_ring = new ProgressRing(this);
    m_ring->setObjectName(QStringLiteral("remotePhotoLoading"));
    m_ring->setFixedSize(48, 48);
    m_ring->setColors(Qt::white, QColor(255, 255, 255, 50));
    m_ring->setAccessibleName(t().core.loading);
    column->addWidget(m_ring, 0, Qt::AlignCenter);
    // The token must exist before load starts, since load passes m_wait to the loader.
    m_wait = std::make_shared<ImageLoader::LoadCancel>();
    // The load runs on its own; nothing awaits it, and it reports back through present.
    startDetached(load(url, m_box), QStringLiteral("Photo load"));
}

RemotePhotoView::~RemotePhotoView() {
    if (m_wait)
        m_wait->cancel(); // closed before its picture came
}

// Url and box are taken by value so the coroutine frame holds its own copies across the
// suspension.
QCoro::Task<> RemotePhotoView::load(QUrl url, PictureBox box) {
    QPointer<RemotePhotoView> self(this);
    const QImage image = co_await ImageLoader::instance().load(url, box, m_wait);
    // The view may be destroyed while the load waits; the QPointer turns null then and no member
    // is touched.
    if (!self)
        co_return;
    // Dropping the token here keeps the destructor from cancelling a load that has finished.
    m_wait.reset();
    present(image);
}

void RemotePhotoView::present(const QImage &image) {
    // The ring is null on the cached path; deleting null does nothing.
    delete m_ring;
    m_ring = nullptr;
    if (image.isNull()) {
        auto *failure = new QWidget(this);
        failure->setObjectName(QStringLiteral("remotePhotoFailure"));
        auto *lines = new QVBoxLayout(failure);
        lines->setSpacing(12);
        auto *broken = new NetworkImageView(failure);
        broken->setFit(NetworkImageView::Fit::contain);
        broken->setPlaceholderColor(Qt::transparent);
        broken->setImage(QImage()); // the broken-picture look
        broken->setFixedSize(96, 96);
        lines->addWidget(broken, 0, Qt::AlignHCenter);
        auto *text = new QLabel(m_failureText, failure);
        text->setObjectName(QStringLiteral("remotePhotoError"));
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setMinimumWidth(320);
        text->setStyleSheet(
            QStringLiteral("color: rgba(255, 255, 255, 220); font-size: 14pt; background: transparent;"));
        lines->addWidget(text);
        // The column made in the constructor.
        layout()->addWidget(failure);
        layout()->setAlignment(failure, Qt::AlignCenter);
        failure->show();
        m_state = State::failed;
    } else {
        // Corner radius 0: the remote picture is drawn without rounding.
        m_view = new PanZoomView(image, 0, this, m_maxZoom);
        layout()->addWidget(m_view);
        m_view->show();
        // The first box goes along so zooming in asks for copies larger than the one just loaded.
        m_view->setSource(m_url, m_box);
        m_state = State::loaded;
    }
    emit stateChanged(m_state);
}

PictureBox ImagePreviewDialog::firstBox(const QWidget *context) {
    // No context or no window gives an empty size.
    const QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return PictureBox{QSize(), PictureBox::Fit::inside};
    // A view not yet placed in its window (a dialog's card being built) takes its screen's room.
    const QScreen *screen = window->screen();
    // A shown window uses its own size; a hidden one, such as a card still being built, uses its
    // screen's available size, or its own size when it has no screen.
    const QSize room = window->isVisible() || !screen ? window->size() : screen->availableSize();
    // The room and the window's pixel ratio go to PictureNeed::boxFor, with the picture to fit
    // inside.
    return PictureNeed::boxFor(QSizeF(room), PictureNeed::ratioOf(window), PictureBox::Fit::inside);
}

void ImagePreviewDialog::open(QWidget *context, const QImage &image, const QString &title, const QUrl &source,
                              const PictureBox &held) {
    QWidget *host = OverlayDialog::hostFor(context);
    // Without a host nothing is shown.
    if (!host)
        return;
    auto *dialog = new OverlayDialog(host, QColor(0, 0, 0, 138));
    dialog->setObjectName(QStringLiteral("imagePreview"));

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("imagePreviewCard"));
    // A translucent card lets the overlay's dim show around the header and the picture.
    card->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new _HeaderBar(card);
    auto *bar = new QHBoxLayout(header);
    bar->setContentsMargins(6, 6, 6, 6);
    auto *titleLabel = new ElidedLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("imagePreviewTitle"));
    titleLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    bar->addWidget(titleLabel, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("imagePreviewClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), 20, Qt::white));
    close->setIconSize(QSize(20, 20));
    close->setAutoRaise(true);
    close->setAccessibleName(t().chat.close);
    close->setToolTip(t().chat.close);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // The close button rejects the dialog, the same as the escape key.
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    bar->addWidget(close);

    // The picture's box: 80 % of the window's height (and at most 90 % of its width), the picture
    // fitted inside it whole.
    // The overlay keeps 40 free at either side and 24 above and below.
    const int headerHeight = header->sizeHint().height() + column->spacing();
    // Example: host 1000 × 700, header hint 32 plus spacing 10 gives 42; width min(900, 920) is
    // 900, height min(560, 610) is 560. A 300 × 200 host gives 220 wide and a height of 110 raised
    // to 120.
    const QSize box(qMax(160, qMin(qRound(host->width() * 0.9), host->width() - 80)),
                    qMax(120, qMin(qRound(host->height() * 0.8), host->height() - 48 - headerHeight)));
    QWidget *picture = nullptr;
    if (image.isNull()) {
        auto *broken = new NetworkImageView(card);
        broken->setObjectName(QStringLiteral("previewBroken"));
        broken->setFit(NetworkImageView::Fit::contain);
        broken->setUrl(QUrl(), QSize());
        // The broken look sits in a box as wide as it is tall where the box allows.
        broken->setFixedSize(qMin(box.width(), box.height()), box.height());
        picture = broken;
    } else {
        // Example: 4000 × 3000 into 900 × 560 gives 746 × 560.
        const QSize shown = image.size().scaled(box, Qt::KeepAspectRatio);
        // The 8-pixel on-screen radius turned into picture pixels: 8 × 4000 / 746 is about 42.9;
        // qMax guards a zero width.
        auto *view = new PanZoomView(image, 8.0 * image.width() / qMax(1, shown.width()), card);
        view->setFixedSize(shown);
        // Only a valid source lets the view ask for larger copies.
        if (source.isValid())
            view->setSource(source, held);
        picture = view;
    }
    // The header matches the picture's width, but is never narrower than 240.
    header->setFixedWidth(qMax(picture->width(), 240));
    column->addWidget(header, 0, Qt::AlignHCenter);
    column->addWidget(picture, 0, Qt::AlignHCenter);

    dialog->setCard(card);
    // The picture takes focus so the plus and minus keys zoom at once.
    dialog->setInitialFocus(picture);
    dialog->open();
}
