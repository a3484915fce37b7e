#include "features/moderator/presentation/widgets/photo_pager.h"

#include "core/utils/app_colors.h"
#include "core/widgets/media/network_image_view.h"
#include "features/moderator/presentation/widgets/moderator_ui.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

namespace {
constexpr int kTagMargin = 10;
constexpr int kBandHeight = 400; // the review page's photo band
} // namespace

PhotoPager::PhotoPager(const QList<QUrl> &photos, QWidget *parent)
    : QWidget(parent)
    , m_tag(ModeratorUi::label(QString(), QString(), this)) {
    setObjectName(QStringLiteral("photoPager"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    const QScreen *shownOn = screen();
    for (const QUrl &url : photos) {
        auto *view = new NetworkImageView(this);
        view->setObjectName(QStringLiteral("photoPagerPage"));
        view->setFit(NetworkImageView::Fit::contain);
        view->setCornerRadius(0);
        view->setPlaceholderColor(AppColors::blackAt(1.0));
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Fitted whole into the band, as wide as the page at most.
        view->setUrl(url, QSize(shownOn ? shownOn->availableSize().width() : 1920, kBandHeight));
        m_pages.append(view);
    }
    m_tag->setObjectName(QStringLiteral("photoPagerTag"));
    m_tag->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 12pt; padding: 4px 10px;"
                                        " border-radius: 12px; background-color: ") +
                         cssColor(AppColors::blackAt(0.54)) + QStringLiteral("; }"));
    m_tag->setVisible(m_pages.size() > 1);
    setCurrentIndex(0);
}

QString PhotoPager::tagText() const {
    return QString::number(m_index + 1) + u'/' + QString::number(m_pages.size());
}

void PhotoPager::setCurrentIndex(int index) {
    if (m_pages.isEmpty())
        return;
    const int bounded = qBound(0, index, int(m_pages.size()) - 1);
    const bool changed = bounded != m_index;
    m_index = bounded;
    m_dragOffset = 0;
    m_tag->setText(tagText());
    m_tag->adjustSize();
    place();
    if (changed)
        emit currentIndexChanged(m_index);
}

void PhotoPager::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void PhotoPager::place() {
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry((i - m_index) * width() + m_dragOffset, 0, width(), height());
    m_tag->move(width() - m_tag->width() - kTagMargin, height() - m_tag->height() - kTagMargin);
    m_tag->raise();
}

void PhotoPager::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::blackAt(1.0));
}

void PhotoPager::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    m_pressAt = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void PhotoPager::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressAt)
        return;
    m_dragOffset = event->position().toPoint().x() - m_pressAt->x();
    // No pulling past the first or the last photo.
    if ((m_index == 0 && m_dragOffset > 0) || (m_index == m_pages.size() - 1 && m_dragOffset < 0))
        m_dragOffset /= 4;
    place();
}

void PhotoPager::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_pressAt)
        return;
    const int moved = event->position().toPoint().x() - m_pressAt->x();
    m_pressAt.reset();
    setCursor(Qt::OpenHandCursor);
    const int threshold = qMax(30, width() / 6);
    if (moved <= -threshold)
        setCurrentIndex(m_index + 1);
    else if (moved >= threshold)
        setCurrentIndex(m_index - 1);
    else
        setCurrentIndex(m_index);
}

void PhotoPager::wheelEvent(QWheelEvent *event) {
    const QPoint delta = event->angleDelta();
    m_wheelRest += qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
    if (m_wheelRest <= -120 || m_wheelRest >= 120) {
        const int before = m_index;
        setCurrentIndex(m_index + (m_wheelRest < 0 ? 1 : -1));
        m_wheelRest = 0;
        // At either end the page around scrolls on.
        if (before == m_index) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void PhotoPager::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Right)
        setCurrentIndex(m_index + 1);
    else if (event->key() == Qt::Key_Left)
        setCurrentIndex(m_index - 1);
    else
        QWidget::keyPressEvent(event);
}
