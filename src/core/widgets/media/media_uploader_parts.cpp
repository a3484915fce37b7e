/*
 * Small widgets for the media uploader. MediaDropZone is a button painted as a dashed rounded
 * frame with a centred icon and elided text; its outline turns teal under the pointer and solid
 * when focused. MediaRow is a button row holding a leading widget, a title, an optional subtitle
 * and a red end tool button, painted only while hovered or focused. MediaThumbnail is a 50 × 50
 * NetworkImageView that gives way to an error icon when its picture fails, and VideoBadge paints a
 * play icon over a movie icon.
 */
#include "core/widgets/media/media_uploader_parts.h"

#include "core/utils/app_colors.h"
#include "core/utils/plain_text.h"
#include "core/widgets/assets/app_icons.h"
#include "core/widgets/media/network_image_view.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

const QColor MediaDropZone::kHoverColor = QColor(0x38, 0xB2, 0xAC);

MediaDropZone::MediaDropZone(const QString &iconName, int iconSize, const QColor &iconColor,
                             const QString &text, int textPointSize, int textGap, int height,
                             const QColor &idleColor, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_iconSize(iconSize)
    , m_iconColor(iconColor)
    , m_text(text)
    , m_textPointSize(textPointSize)
    , m_textGap(textGap)
    , m_idleColor(idleColor) {
    // Fixed height, stretching across the width it is given.
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // The text doubles as accessible name and tooltip.
    setAccessibleName(text);
    setToolTip(text);
}

QColor MediaDropZone::outlineColor() const {
    return m_hovered ? kHoverColor : m_idleColor;
}

// Hover is tracked here and repainted at once, so outlineColor follows the pointer.
void MediaDropZone::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MediaDropZone::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MediaDropZone::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(outlineColor(), 2);
    pen.setDashPattern({4, 2}); // in line widths: dashes of 8 with gaps of 4
    // Focus turns the dashes solid, marking keyboard focus without a separate ring.
    if (hasFocus())
        pen.setStyle(Qt::SolidLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Inset by 1, half the 2-pixel pen, so the stroke is not cut at the widget's edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);

    QFont font = this->font();
    font.setPointSizeF(m_textPointSize);
    const QFontMetrics metrics(font);
    const int textHeight = metrics.height();
    // Icon, gap and text are centred as one block: height 160, icon 48, gap 8, text 20 give 76 and
    // a top of 42.
    const int total = m_iconSize + m_textGap + textHeight;
    const int top = (height() - total) / 2;
    const QPixmap icon = AppIcons::pixmap(m_iconName, m_iconSize, m_iconColor, devicePixelRatioF());
    p.drawPixmap(QRect((width() - m_iconSize) / 2, top, m_iconSize, m_iconSize), icon);
    p.setFont(font);
    p.setPen(AppColors::whiteAt(0.7));
    // The text keeps 8 pixels from each side and is elided to that width.
    p.drawText(QRect(8, top + m_iconSize + m_textGap, width() - 16, textHeight), Qt::AlignCenter,
               metrics.elidedText(m_text, Qt::ElideRight, width() - 16));
}

MediaRow::MediaRow(QWidget *leading, const QString &title, const QString &subtitle, const QString &endIcon,
                   const QString &endName, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(new ElidedLabel(title, this))
    , m_end(new QToolButton(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    // Reparenting makes the row own the leading widget.
    leading->setParent(this);
    row->addWidget(leading, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("mediaRowTitle"));
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: 12pt; background: transparent;"));
    texts->addWidget(m_title);
    // Without a subtitle no label is made and subtitleLabel() returns null.
    if (!subtitle.isEmpty()) {
        m_subtitle = new QLabel(subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("mediaRowSubtitle"));
        m_subtitle->setTextFormat(Qt::PlainText);
        m_subtitle->setStyleSheet(
            QStringLiteral("color: rgba(255,255,255,138); font-size: 10pt; background: transparent;"));
        texts->addWidget(m_subtitle);
    }
    row->addLayout(texts, 1);
    m_end->setObjectName(QStringLiteral("mediaRowAction"));
    m_end->setIcon(AppIcons::icon(endIcon, 20, AppColors::errorRed));
    m_end->setIconSize(QSize(20, 20));
    m_end->setAutoRaise(true);
    m_end->setCursor(Qt::PointingHandCursor);
    m_end->setAccessibleName(endName);
    m_end->setToolTip(endName);
    m_end->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 4px; }"
                       "QToolButton:hover { background: rgba(255,255,255,20); border-radius: 6px; }"));
    row->addWidget(m_end, 0, Qt::AlignVCenter);
}

void MediaRow::paintEvent(QPaintEvent *) {
    // Nothing is painted unless the row is hovered or focused; the child widgets still paint
    // themselves.
    if (!underMouse() && !hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Focus adds a 1-pixel teal outline; the half-pixel inset lays it on pixel centres.
    p.setPen(hasFocus() ? QPen(AppColors::selectionTeal, 1) : Qt::NoPen);
    p.setBrush(AppColors::whiteAt(0.05));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

MediaThumbnail::MediaThumbnail(QWidget *parent)
    : QWidget(parent)
    , m_view(new NetworkImageView(this))
    , m_error(new QLabel(this)) {
    setFixedSize(50, 50);
    m_view->setGeometry(0, 0, 50, 50);
    m_view->setFit(NetworkImageView::Fit::cover);
    m_view->setCornerRadius(4);
    m_error->setGeometry(0, 0, 50, 50);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setPixmap(
        AppIcons::pixmap(QStringLiteral("error"), 24, AppColors::errorRed, devicePixelRatioF()));
    m_error->setObjectName(QStringLiteral("thumbnailError"));
    m_error->hide();
    // On failure the error icon replaces the picture; any other state shows the picture again.
    connect(m_view, &NetworkImageView::stateChanged, this, [this](NetworkImageView::State state) {
        m_error->setVisible(state == NetworkImageView::State::failed);
        m_view->setVisible(state != NetworkImageView::State::failed);
    });
}

void MediaThumbnail::setUrl(const QUrl &url) {
    // The picture is asked for at the thumbnail's 50 × 50.
    m_view->setUrl(url, size());
}

void MediaThumbnail::setLocalFile(const QString &path) {
    // A small copy only, made off the interface thread: the file itself stays on disk until it is sent.
    m_view->setLocalFile(path, size());
}

// Shows the error without any load failure.
void MediaThumbnail::showError() {
    m_view->hide();
    m_error->show();
}

bool MediaThumbnail::hasError() const {
    // isHidden reads the label's own flag, so the answer holds while the thumbnail itself is not
    // shown.
    return !m_error->isHidden();
}

VideoBadge::VideoBadge(QWidget *parent)
    : QWidget(parent) {
    setFixedSize(40, 40);
}

void VideoBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    p.drawPixmap(QRect(0, 0, 40, 40),
                 AppIcons::pixmap(QStringLiteral("movie"), 40, AppColors::warningOrange, dpr));
    // An 18-pixel play icon centred in 40: (40 − 18) / 2 is 11.
    p.drawPixmap(QRect(11, 11, 18, 18), AppIcons::pixmap(QStringLiteral("play"), 18, Qt::white, dpr));
}
