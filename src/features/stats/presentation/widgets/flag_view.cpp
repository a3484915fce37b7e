#include "features/stats/presentation/widgets/flag_view.h"

#include "core/utils/app_clock.h"
#include "core/utils/app_colors.h"
#include "features/stats/presentation/pages/region_flags.h"
#include "features/stats/presentation/widgets/directory_assets.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

FlagView::FlagView(QWidget *parent)
    : QWidget(parent)
    , m_swap(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("flagView"));
    setMinimumSize(120, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_swap->setStartValue(0.0);
    m_swap->setEndValue(1.0);
    connect(m_swap, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    connect(m_swap, &QVariantAnimation::finished, this, [this] {
        m_previous = QPixmap();
        update();
    });
}

void FlagView::showPicture(const QString &key, const QString &assetPath, bool faintBackdrop) {
    m_backdrop = faintBackdrop;
    if (m_backdrop && m_backdropPicture.isNull())
        m_backdropPicture = DirectoryAssets::picture(QString::fromLatin1(RegionFlags::allRegions));
    setAccessibleName(key);
    if (key == m_key && !m_key.isNull()) {
        update();
        return;
    }
    const bool first = m_key.isNull();
    m_key = key;
    m_asset = assetPath;
    m_previous = m_current;
    m_current = DirectoryAssets::picture(assetPath);
    m_swap->stop();
    if (first) {
        m_previous = QPixmap();
        m_progress = 1.0;
        update();
        return;
    }
    m_progress = 0.0;
    m_swap->setDuration(AppClock::ms(600));
    m_swap->start();
}

bool FlagView::isAnimating() const {
    return m_swap->state() == QAbstractAnimation::Running;
}

void FlagView::paintPicture(QPainter &p, const QPixmap &picture, qreal scale, qreal opacity) const {
    if (scale <= 0.001)
        return;
    const QRectF frame = QRectF(rect()).adjusted(16, 16, -16, -16);
    if (picture.isNull()) {
        const int side = 64;
        const QPixmap icon = DirectoryAssets::icon(QStringLiteral("broken_image"), side,
                                                   AppColors::whiteAt(0.5), devicePixelRatioF());
        p.save();
        p.setOpacity(opacity);
        p.translate(frame.center());
        p.scale(scale, scale);
        p.drawPixmap(QPointF(-side / 2.0, -side / 2.0), icon);
        p.restore();
        return;
    }
    const QSizeF fitted = QSizeF(picture.size()).scaled(frame.size(), Qt::KeepAspectRatio) * scale;
    const QRectF target(frame.center().x() - fitted.width() / 2, frame.center().y() - fitted.height() / 2,
                        fitted.width(), fitted.height());
    p.save();
    p.setOpacity(opacity);
    p.drawPixmap(target, picture, QRectF(picture.rect()));
    p.restore();
}

void FlagView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_backdrop && !m_backdropPicture.isNull())
        paintPicture(p, m_backdropPicture, 1.0, 0.3);
    if (!m_previous.isNull() && m_progress < 1.0) {
        const qreal out = 1.0 - QEasingCurve(QEasingCurve::InCubic).valueForProgress(m_progress);
        paintPicture(p, m_previous, out, 1.0);
    }
    const qreal in = QEasingCurve(QEasingCurve::OutBack).valueForProgress(m_progress);
    paintPicture(p, m_current, in, 1.0);
}
