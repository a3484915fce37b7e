/*
 * Keeps the chat bubbles' pictures. pictureFor answers from the held pictures first, then from the
 * image loader's memory, then from the set of failed addresses, and otherwise starts one load
 * through ask. ask records the address in m_requested, with a cancel handle for network loads
 * only, and makes sure a held entry exists at cost 1 before the load starts. When the picture
 * arrives, the detached coroutine drops the request, puts the entry back at its real cost and
 * emits arrived. The destructor cancels the network loads still pending; a load that ends after
 * the object went keeps nothing.
 */
#include "features/chat/presentation/widgets/bubble_pictures.h"

#include "core/utils/detached.h"

#include <QPointer>

namespace {
// The part of a picture that a box of `box`'s shape shows when the picture fills it, centred.
QImage cutToBubble(const QImage &picture, const QSize &box) {
    // A null picture or an empty box comes back unchanged, so a null picture stays null.
    if (picture.isNull() || box.isEmpty())
        return picture;
    // The largest box shape that fits inside the picture. Example: box 100x50, picture 400x400
    // gives 400x200, so the copy starts at (0, 100).
    const QSize shown = box.scaled(picture.size(), Qt::KeepAspectRatio);
    // The shapes already match, so no copy is made.
    if (shown == picture.size())
        return picture;
    return picture.copy((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2,
                        shown.width(), shown.height());
}
int heldCost(const QImage &image) {
    // The cost is in kibibytes with a floor of 1, so a null or tiny image still counts. Example:
    // 200x100 pixels at 4 bytes each is 80000 bytes, which gives a cost of 78.
    return int(qMax<qint64>(1, image.sizeInBytes() / 1024));
}
} // namespace

BubblePictures::BubblePictures(QSizeF box, int keptKiB, QObject *parent)
    : QObject(parent)
    , m_box(box)
    , m_held(keptKiB) {}

BubblePictures::~BubblePictures() {
    // A request nobody else waits for is aborted, and nothing of it is kept.
    for (const std::shared_ptr<ImageLoader::LoadCancel> &cancel : std::as_const(m_requested)) {
        if (cancel)
            cancel->cancel();
    }
}

int BubblePictures::askCount(const QUrl &url) const {
    const Held *held = m_held.object(url.toString());
    return held ? held->need.asks() : -1;
}

QImage BubblePictures::pictureFor(const QUrl &url, const QString &localPath, qreal ratio, State *state) {
    const QString key = url.toString();
    const PictureBox box = PictureNeed::boxFor(m_box, ratio, PictureBox::Fit::cover);
    // An entry with no image yet is a load in flight, placed there by ask; it falls through to the
    // checks below.
    if (Held *held = m_held.object(key); held && !held->image.isNull()) {
        *state = State::loaded;
        if (held->need.needs(box) && !m_requested.contains(key))
            ask(url, localPath, box); // a denser screen: the copy held shows meanwhile
        return held->image;
    }
    // The loader already holds this picture, so an entry is built that counts as asked and
    // received. Later paints then find it held and ask nothing.
    if (const QImage known = ImageLoader::instance().cached(url, box); !known.isNull()) {
        auto *held = new Held;
        held->need.asking(box);
        held->need.received(known, box);
        held->image = cutToBubble(known, box.size);
        // The image is copied out before the insert because QCache deletes an object whose cost
        // exceeds its limit, and `held` may already be gone afterwards.
        const QImage shown = held->image;
        m_held.insert(key, held, heldCost(shown));
        *state = State::loaded;
        return shown;
    }
    // A failed address is not asked for again here.
    if (m_failed.contains(key)) {
        *state = State::failed;
        return {};
    }
    *state = State::loading;
    // A load already pending is not started a second time.
    if (!m_requested.contains(key))
        ask(url, localPath, box);
    return {};
}

void BubblePictures::ask(const QUrl &url, const QString &localPath, const PictureBox &box) {
    const QString key = url.toString();
    Held *held = m_held.object(key);
    if (!held) {
        held = new Held;
        // With cost 1 this fails only when the cache's limit is below 1; the entry is then deleted
        // and nothing is asked.
        if (!m_held.insert(key, held, 1))
            return;
    }
    held->need.asking(box);
    const bool local = !localPath.isEmpty();
    const auto cancel = local ? nullptr : std::make_shared<ImageLoader::LoadCancel>();
    m_requested.insert(key, cancel);
    startDetached(
        [](QPointer<BubblePictures> self, QUrl url, QString path, PictureBox box,
           std::shared_ptr<ImageLoader::LoadCancel> cancel) -> QCoro::Task<> {
            ImageLoader &loader = ImageLoader::instance();
            QCoro::Task<QImage> loading =
                path.isEmpty() ? loader.load(url, box, cancel) : loader.loadFile(path, box);
            const QImage image = co_await std::move(loading);
            if (!self)
                co_return;
            const QString key = url.toString();
            self->m_requested.remove(key);
            // Kept here whether or not the loader's memory took it (a picture too large for it is
            // shown all the same, and not asked for again at the next paint).
            Held *held = self->m_held.take(key);
            if (!held) { // the entry went meanwhile
                held = new Held;
                // It is recorded as asked so that the received call below pairs with an ask.
                held->need.asking(box);
            }
            held->need.received(image, box);
            // A failed load keeps the copy held from an earlier box; the address counts as failed
            // only when there was none.
            if (!image.isNull())
                held->image = cutToBubble(image, box.size);
            else if (held->image.isNull())
                self->m_failed.insert(key);
            const int cost = heldCost(held->image);
            self->m_held.insert(key, held, cost);
            // This is emitted for failures too, so the view repaints the failed state.
            emit self->arrived();
        }(QPointer<BubblePictures>(this), url, local ? localPath : QString(), box, cancel),
        QStringLiteral("Chat picture"));
}
