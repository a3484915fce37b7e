#include "features/stats/presentation/widgets/media_card.h"

#include "core/services/url_opener.h"
#include "core/utils/app_colors.h"
#include "core/widgets/hoverable_button.h"
#include "core/widgets/media/image_preview_dialog.h"
#include "core/widgets/media/network_image_view.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "features/stats/presentation/pages/company_media_url.h"
#include "features/stats/presentation/widgets/directory_assets.h"
#include "i18n/translations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kThumb = 140;
constexpr qreal kPhotoMaxZoom = 5.0;

// Opens the photo of a thumbnail on a click.
class _ThumbnailClick : public QObject {
public:
    _ThumbnailClick(MediaCard *card, int index, QObject *parent)
        : QObject(parent)
        , m_card(card)
        , m_index(index) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonRelease && m_card) {
            m_card->openPhoto(m_index);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<MediaCard> m_card;
    int m_index;
};

// The photo dialog's card: the photo fills it and the close button keeps to its top right while the
// card follows the window's size.
class _PhotoCard : public QWidget {
public:
    using QWidget::QWidget;
    QWidget *photo = nullptr;
    QWidget *close = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        if (photo)
            photo->setGeometry(rect());
        if (close)
            close->move(width() - close->width() - 10, 10);
    }
};
} // namespace

bool MediaCard::hasMedia(const QList<CompanyImage> &images, const std::optional<QString> &videoUrl) {
    return !images.isEmpty() || (videoUrl && !videoUrl->isEmpty());
}

MediaCard::MediaCard(const QList<CompanyImage> &images, const std::optional<QString> &videoUrl,
                     QWidget *parent)
    : QFrame(parent)
    , m_videoUrl(videoUrl) {
    setObjectName(QStringLiteral("mediaCard"));
    setProperty("panel", QStringLiteral("glass"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *title = new QLabel(t().shopDetails.media, this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(
        QStringLiteral("font-size: 16pt; font-weight: bold; background: transparent; border: none;"));
    column->addWidget(title);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    if (!images.isEmpty()) {
        // A strip that scrolls sideways: the shared area's bars turned round.
        auto *strip = transparentScroll(QStringLiteral("mediaStrip"), this);
        strip->setFixedHeight(kThumb + 14);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("mediaRow"));
        row->setStyleSheet(QStringLiteral("#mediaRow { background: transparent; }"));
        auto *box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(12);
        for (int i = 0; i < images.size(); ++i) {
            auto *thumb = new NetworkImageView(row);
            thumb->setObjectName(QStringLiteral("mediaThumbnail"));
            thumb->setFixedSize(kThumb, kThumb);
            thumb->setFit(NetworkImageView::Fit::cover);
            thumb->setCornerRadius(12);
            thumb->setPlaceholderColor(AppColors::whiteAt(0.08));
            thumb->setCursor(Qt::PointingHandCursor);
            thumb->setAccessibleName(t().shopDetails.media + QStringLiteral(" ") + QString::number(i + 1));
            thumb->setUrl(QUrl(companyMediaUrl(images[i].url)), QSize(kThumb, kThumb));
            thumb->installEventFilter(new _ThumbnailClick(this, i, thumb));
            box->addWidget(thumb);
            m_thumbnails.append(thumb);
        }
        box->addStretch(1);
        strip->setWidget(row);
        column->addWidget(strip);
    }
    if (!images.isEmpty() && videoUrl && !videoUrl->isEmpty())
        column->addSpacing(8);
    if (videoUrl && !videoUrl->isEmpty()) {
        auto *face = new QPushButton(DirectoryAssets::iconSet(QStringLiteral("play"), 22, Qt::white),
                                     t().shopDetails.watchVideo);
        face->setObjectName(QStringLiteral("watchVideo"));
        face->setIconSize(QSize(22, 22));
        face->setFixedHeight(50);
        face->setCursor(Qt::PointingHandCursor);
        face->setStyleSheet(
            QStringLiteral("QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 ") +
            AppColors::selectionTeal.name() + QStringLiteral(", stop:1 ") +
            AppColors::selectionTeal.darker(124).name() +
            QStringLiteral(
                "); color: white; border: none; border-radius: 12px; font-size: 15pt; font-weight: bold; }"
                "QPushButton:focus { border: 2px solid white; }"));
        connect(face, &QPushButton::clicked, this, &MediaCard::openVideo);
        auto *zoom = new HoverableButton(face, {}, HoverableButton::kDefaultDurationMs,
                                         HoverableButton::kDefaultScale, this);
        zoom->setObjectName(QStringLiteral("watchVideoZoom"));
        column->addWidget(zoom);
    }
}

void MediaCard::openVideo() {
    if (!m_videoUrl)
        return;
    UrlOpener::open(QUrl(*m_videoUrl, QUrl::StrictMode));
}

void MediaCard::openPhoto(int index) {
    if (index < 0 || index >= m_thumbnails.size())
        return;
    QWidget *host = OverlayDialog::hostFor(this);
    if (!host)
        return;
    auto *dialog = new OverlayDialog(host, QColor(0, 0, 0, 200));
    dialog->setObjectName(QStringLiteral("photoDialog"));
    dialog->layout()->setContentsMargins(20, 20, 20, 20); // the card keeps 20 from the window's edges
    auto *card = new _PhotoCard;
    card->setObjectName(QStringLiteral("photoDialogCard"));
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // the dialog's size decides
    card->setStyleSheet(QStringLiteral("#photoDialogCard { background: transparent; }"));
    // The photo is loaded here, not copied from its thumbnail: the thumbnail may still be loading or
    // may have failed; the loader shares its request or its picture.
    auto *view =
        new RemotePhotoView(m_thumbnails[index]->url(), kPhotoMaxZoom, t().shopDetails.photoLoadError, card);
    view->setAccessibleName(t().shopDetails.media + QStringLiteral(" ") + QString::number(index + 1));
    card->photo = view;
    auto *close = new QPushButton(card);
    close->setObjectName(QStringLiteral("photoDialogClose"));
    close->setIcon(DirectoryAssets::iconSet(QStringLiteral("close"), 22, Qt::white));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(40, 40);
    close->setCursor(Qt::PointingHandCursor);
    close->setAccessibleName(t().chat.close);
    close->setToolTip(t().chat.close);
    close->setStyleSheet(QStringLiteral("QPushButton { background: ") +
                         QColor(0, 0, 0, 138).name(QColor::HexArgb) +
                         QStringLiteral("; border: none; border-radius: 20px; padding: 0; }"
                                        "QPushButton:focus { border: 2px solid white; }"));
    card->close = close;
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->setCard(card, {});
    dialog->setInitialFocus(close);
    dialog->open();
}
