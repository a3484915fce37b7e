/*
 * Keeps a zoomed picture sharp by asking for larger copies. want() records the box the view needs
 * and restarts a single-shot rest timer, so a burst of zoom steps asks only for the last box.
 * askNow() checks with PictureNeed again, tells it the box is being asked for, and starts ask()
 * detached. The shared cancel token in m_wait marks the newest request: a newer one replaces it,
 * and ask() drops any result whose token was cancelled or is no longer current. A usable result
 * reaches the view through arrived().
 */
#include "core/widgets/media/picture_upgrade.h"

#include "core/utils/detached.h"

#include <QGraphicsView>
#include <QPointer>

PictureUpgrade::PictureUpgrade(const QUrl &source, const PictureBox &held, QObject *parent)
    : QObject(parent)
    , m_source(source) {
    // A held box without a valid size is not reported to PictureNeed.
    if (held.size.isValid())
        m_need.asking(held);
    m_rest.setSingleShot(true);
    m_rest.setInterval(kRestMs);
    connect(&m_rest, &QTimer::timeout, this, &PictureUpgrade::askNow);
}

PictureBox PictureUpgrade::boxIn(const QGraphicsView *view, qreal zoom) {
    const QSizeF fitted =
        view->sceneRect().size().scaled(QSizeF(view->viewport()->size()), Qt::KeepAspectRatio);
    // For example, an 800×600 scene in a 400×400 viewport fits as 400×300. PictureNeed then turns
    // that, the view's ratio and `zoom` into the box.
    return PictureNeed::boxFor(fitted, PictureNeed::ratioOf(view), PictureBox::Fit::inside, zoom);
}

PictureUpgrade::~PictureUpgrade() {
    if (m_wait)
        m_wait->cancel(); // the view went before its copy came
}

void PictureUpgrade::want(const PictureBox &box) {
    if (!m_source.isValid() || !m_need.needs(box))
        return;
    m_wanted = box;
    m_rest.start();
}

void PictureUpgrade::askNow() {
    if (!m_need.needs(m_wanted))
        return;
    // A copy on its way for a smaller box is let go once the larger one waits for the address.
    std::shared_ptr<ImageLoader::LoadCancel> outgrown = std::exchange(m_wait, nullptr);
    m_need.asking(m_wanted);
    m_wait = std::make_shared<ImageLoader::LoadCancel>();
    // m_wait is replaced before ask() starts, because ask() copies the current token as its own.
    startDetached(ask(m_wanted), QStringLiteral("Larger picture"));
    if (outgrown)
        outgrown->cancel();
}

QCoro::Task<> PictureUpgrade::ask(PictureBox box) {
    QPointer<PictureUpgrade> self(this);
    const std::shared_ptr<ImageLoader::LoadCancel> wait = m_wait;
    ImageLoader &loader = ImageLoader::instance();
    // Named first: GCC 12 destroys the result of a conditional co_await twice.
    QCoro::Task<QImage> loading =
        m_source.isLocalFile() ? loader.loadFile(m_source.toLocalFile(), box) : loader.load(m_source, box, wait);
    const QImage image = co_await std::move(loading);
    // self is tested first: the object may be gone by the time the copy comes.
    if (!self || wait->isCanceled() || m_wait != wait)
        co_return;
    m_wait.reset();
    m_need.received(image, box);
    if (!image.isNull())
        emit arrived(image);
}
