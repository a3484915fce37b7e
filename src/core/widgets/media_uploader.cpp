/*
 * Rebuilds its rows from the lists the page hands to setMedia(), and skips the rebuild when they
 * equal the shown ones. Rows never edit those lists themselves. A pick, a removal or a closed
 * video row builds new lists and hands them to the page's actions, and the page hands them back
 * in. Server addresses pass through serverAddress() before they are shown or opened, so a relative
 * one can only land on the base's host and port. Pickers and previews run as detached coroutines
 * that check a QPointer after each wait, because the panel can be deleted meanwhile.
 */
#include "core/widgets/media_uploader.h"

#include "core/services/api_service.h"
#include "core/services/file_picker.h"
#include "core/services/image_loader.h"
#include "core/services/url_opener.h"
#include "core/utils/app_colors.h"
#include "core/utils/detached.h"
#include "core/utils/message_helper.h"
#include "core/widgets/assets/app_resources.h"
#include "core/widgets/media/image_preview_dialog.h"
#include "core/widgets/media/media_uploader_parts.h"
#include "core/widgets/lists/transparent_scroll.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Together with kListMaxHeight: four rows take 232 and are shown whole. Five would take 290, so
// the list is held at 250 and scrolls.
constexpr int kRowHeight = 58; // a 50 thumbnail with 4 above and below
constexpr int kListMaxHeight = 250;

// A missing or non-numeric "id" gives 0, since toLongLong() answers 0 when it cannot convert.
qint64 entryId(const QVariantMap &entry) {
    return entry.value(QStringLiteral("id")).toLongLong();
}
} // namespace

MediaUploader::MediaUploader(QWidget *parent)
    : QWidget(parent) {
    // Loaded before the drop zones below name their icons.
    AppResources::ensureLoaded();
    setObjectName(QStringLiteral("mediaUploader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_photoZone =
        new MediaDropZone(QStringLiteral("add_photo"), 40, Qt::white, t().mediaUploader.uploadImages, 12, 10,
                          150, AppColors::selectionTeal, this);
    m_photoZone->setObjectName(QStringLiteral("photoZone"));
    connect(m_photoZone, &QAbstractButton::clicked, this, [this] { startPick(true); });
    column->addWidget(m_photoZone);
    column->addSpacing(15);

    m_photoScroll = transparentScroll(QStringLiteral("photoList"), this);
    m_photoRows = new QWidget;
    m_photoRows->setObjectName(QStringLiteral("photoRows"));
    m_photoRowsLayout = new QVBoxLayout(m_photoRows);
    m_photoRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_photoRowsLayout->setSpacing(0);
    m_photoScroll->setWidget(m_photoRows);
    column->addWidget(m_photoScroll);

    column->addSpacing(15);
    auto *line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 61); border: none;"));
    column->addWidget(line);
    column->addSpacing(15);

    m_videoArea = new QWidget(this);
    m_videoArea->setObjectName(QStringLiteral("videoArea"));
    m_videoLayout = new QVBoxLayout(m_videoArea);
    m_videoLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_videoArea);
    // The first build shows the empty state (video drop zone, hidden photo list) and sets m_built.
    rebuild();
}

void MediaUploader::setMedia(const QList<PickedFile> &newPhotos, const std::optional<PickedFile> &newVideo,
                             const QList<QVariantMap> &existingPhotos,
                             const std::optional<QString> &existingVideoUrl) {
    // Only path and name decide whether two picked files are the same.
    const auto same = [](const PickedFile &a, const PickedFile &b) {
        return a.path == b.path && a.name == b.name;
    };
    // The two-range std::equal compares position by position and fails on different lengths. So
    // the same photos in another order count as a change.
    const bool unchanged =
        m_built &&
        std::equal(newPhotos.begin(), newPhotos.end(), m_newPhotos.begin(), m_newPhotos.end(), same) &&
        newVideo.has_value() == m_newVideo.has_value() && (!newVideo || same(*newVideo, *m_newVideo)) &&
        existingPhotos == m_existingPhotos && existingVideoUrl == m_existingVideoUrl;
    if (unchanged)
        return; // the rows stay, and so do their loaded thumbnails
    m_newPhotos = newPhotos;
    m_newVideo = newVideo;
    m_existingPhotos = existingPhotos;
    m_existingVideoUrl = existingVideoUrl;
    rebuild();
}

// For example, 15 on the server and 3 picked leave room for 2: picking 2 gives 20 and is allowed,
// picking 3 gives 21 and the whole pick is refused.
bool MediaUploader::photoLimitAllows(int existing, int picked, int pickedNow) {
    return existing + picked + pickedNow <= kMaxPhotos;
}

std::optional<QUrl> MediaUploader::serverAddress(const QString &address, const QString &baseUrl) {
    // "https" also begins "http". Any other address is joined to the base as plain text, so the
    // slash between them must come from one of the two.
    const bool completed = !address.startsWith(QLatin1String("http"));
    // StrictMode leaves a malformed address invalid instead of repairing it.
    const QUrl url(completed ? baseUrl + address : address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !UrlOpener::isOpenable(url))
        return std::nullopt;
    if (completed) {
        // The base was put in front: the result must still be on the base's own host and port.
        const QUrl base(baseUrl);
        // Text joined after the base can change how the address parses, for example a leading "@"
        // turns the base's host into user info. Comparing every part catches that. port() is -1 on
        // both sides when neither names a port.
        if (!url.userInfo().isEmpty() || url.host() != base.host() || url.port() != base.port() ||
            url.scheme() != base.scheme())
            return std::nullopt;
    }
    return url;
}

std::optional<QUrl> MediaUploader::serverAddress(const QString &address) {
    // The base is read on each call, so rows built later follow a changed base.
    return serverAddress(address, ApiService::instance().baseUrl().toString());
}

void MediaUploader::rebuild() {
    m_built = true;
    rebuildPhotoList();
    rebuildVideoArea();
}

void MediaUploader::rebuildPhotoList() {
    // takeAt(0) until null empties the layout whatever its count.
    while (QLayoutItem *item = m_photoRowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // It may be the sender of the change being shown: it goes once that is over.
            widget->hide();
            // The name is cleared so a search by object name finds only the rows built below, not
            // those waiting for deletion.
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
    // Server photos come first, then picked ones, in list order.
    const int rows = int(m_existingPhotos.size() + m_newPhotos.size());
    m_photoScroll->setVisible(rows > 0);
    if (rows == 0)
        return;

    for (const QVariantMap &entry : std::as_const(m_existingPhotos)) {
        auto *thumb = new MediaThumbnail;
        // A refused address still gets a row, with the error look, so the photo can be deleted.
        const std::optional<QUrl> url = serverAddress(entry.value(QStringLiteral("url")).toString());
        if (url)
            thumb->setUrl(*url);
        else
            thumb->showError();
        const QString id = QString::number(entryId(entry));
        auto *row = new MediaRow(
            thumb, t().mediaUploader.uploadedImage + QStringLiteral(" (ID: ") + id + QStringLiteral(")"), {},
            QStringLiteral("delete"), t().stock.delete_, m_photoRows);
        row->setObjectName(QStringLiteral("existingPhotoRow"));
        row->setProperty("photoId", entryId(entry));
        // The entry is captured by value, so the action gets the map as it was when the row was
        // built.
        connect(row->endButton(), &QToolButton::clicked, this, [this, entry] {
            if (m_onExistingPhotoRemoved)
                m_onExistingPhotoRemoved(entry);
        });
        const QString title = t().mediaUploader.imageWithId(id);
        // A refused address becomes an invalid QUrl. previewServerPhoto() then loads nothing and
        // opens the dialog with a null image.
        connect(row, &QAbstractButton::clicked, this,
                [this, url, title] { startDetachedPreview(url.value_or(QUrl()), title); });
        m_photoRowsLayout->addWidget(row);
    }
    for (const PickedFile &file : std::as_const(m_newPhotos)) {
        auto *thumb = new MediaThumbnail;
        thumb->setLocalFile(file.path);
        auto *row =
            new MediaRow(thumb, file.name, {}, QStringLiteral("delete"), t().stock.delete_, m_photoRows);
        row->setObjectName(QStringLiteral("newPhotoRow"));
        // Captured by value; _removeFile() finds the file again by path and name.
        connect(row->endButton(), &QToolButton::clicked, this, [this, file] { _removeFile(file); });
        connect(row, &QAbstractButton::clicked, this,
                [this, file] { startDetached(previewPickedPhoto(file), QStringLiteral("Photo preview")); });
        m_photoRowsLayout->addWidget(row);
    }
    // Example: 3 rows give 174; 10 rows would give 580 and are held at 250.
    m_photoScroll->setFixedHeight(qMin(kListMaxHeight, rows * kRowHeight));
}

void MediaUploader::rebuildVideoArea() {
    while (QLayoutItem *item = m_videoLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // It may be the sender of the change being shown: it goes once that is over.
            widget->hide();
            // Old rows go as in the photo list.
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
    // With no video of either kind, only the drop zone is shown.
    if (!m_newVideo && !m_existingVideoUrl) {
        auto *zone = new MediaDropZone(QStringLiteral("video_collection"), 30, AppColors::warningOrange,
                                       t().mediaUploader.uploadVideoOptional, 11, 5, 80,
                                       AppColors::warningOrange, m_videoArea);
        zone->setObjectName(QStringLiteral("videoZone"));
        connect(zone, &QAbstractButton::clicked, this, [this] { startPick(false); });
        m_videoLayout->addWidget(zone);
        return;
    }
    // A picked video wins over the server's: the row shows its name with no subtitle. Otherwise it
    // shows the server hints.
    const QString title = m_newVideo ? m_newVideo->name : t().mediaUploader.serverVideoHint;
    const QString subtitle = m_newVideo ? QString() : t().mediaUploader.changeDeleteHint;
    auto *row =
        new MediaRow(new VideoBadge, title, subtitle, QStringLiteral("close"), t().chat.close, m_videoArea);
    row->setObjectName(QStringLiteral("videoRow"));
    connect(row->endButton(), &QToolButton::clicked, this, [this] { _removeVideo(); });
    connect(row, &QAbstractButton::clicked, this, [this] { tapVideoRow(); });
    m_videoLayout->addWidget(row);
}

void MediaUploader::tapVideoRow() {
    // Only a server video with no picked one in its place is opened; every other case shows the
    // unsaved notice.
    if (!m_existingVideoUrl || m_newVideo)
        MessageHelper::showInfo(this, t().mediaUploader.serverVideoUnsaved);
    else
        _openVideo(*m_existingVideoUrl);
}

void MediaUploader::startPick(bool photos) {
    startDetached(photos ? _pickFiles() : _pickVideo(), QStringLiteral("Picking media"));
}

void MediaUploader::startDetachedPreview(const QUrl &url, const QString &title) {
    startDetached(previewServerPhoto(url, title), QStringLiteral("Photo preview"));
}

QCoro::Task<> MediaUploader::_pickFiles() {
    QPointer<MediaUploader> self(this);
    // Only plain files with something in them are taken; the others are refused with a notice.
    auto picking = FilePicker::openChecked(this, t().mediaUploader.uploadImages, FilePicker::imageFilter(), true);
    const QList<PickedFile> picked = co_await std::move(picking);
    // The picker is awaited, so the panel may have gone or the user may have picked nothing.
    if (!self || picked.isEmpty())
        co_return;
    // The lists are read after the wait, so picks made meanwhile count. An over-limit pick is
    // refused whole, not trimmed.
    if (!photoLimitAllows(int(m_existingPhotos.size()), int(m_newPhotos.size()), int(picked.size()))) {
        // A hidden panel refuses silently.
        if (isVisible())
            MessageHelper::showWarning(this, t().mediaUploader.maxImagesLimit);
        co_return;
    }
    // The new list goes to the page only; m_newPhotos changes when the page calls setMedia().
    QList<PickedFile> photos = m_newPhotos;
    photos.append(picked);
    if (m_onPhotosChanged)
        m_onPhotosChanged(photos);
}

QCoro::Task<> MediaUploader::_pickVideo() {
    QPointer<MediaUploader> self(this);
    auto picking =
        FilePicker::openChecked(this, t().mediaUploader.uploadVideoOptional, FilePicker::videoFilter(), false);
    const QList<PickedFile> picked = co_await std::move(picking);
    if (!self || picked.isEmpty())
        co_return;
    if (m_onVideoChanged)
        m_onVideoChanged(picked.first());
}

void MediaUploader::_removeFile(const PickedFile &file) {
    QList<PickedFile> photos = m_newPhotos;
    // Only the first match is removed, so of two entries with the same path and name, one click
    // removes one.
    for (qsizetype i = 0; i < photos.size(); ++i) {
        if (photos.at(i).path == file.path && photos.at(i).name == file.name) {
            photos.removeAt(i);
            break;
        }
    }
    // The action is called even when nothing matched, with the list unchanged.
    if (m_onPhotosChanged)
        m_onPhotosChanged(photos);
}

void MediaUploader::_removeVideo() {
    // The same empty value is reported whether the row shows a picked video or the server's.
    if (m_onVideoChanged)
        m_onVideoChanged(std::nullopt);
}

void MediaUploader::_openVideo(const QString &address) {
    const std::optional<QUrl> url = serverAddress(address);
    // A refused address and a failed open end the same way.
    if (url && UrlOpener::open(*url))
        return;
    if (isVisible())
        MessageHelper::showError(this, t().mediaUploader.videoOpenError);
}

QCoro::Task<> MediaUploader::previewServerPhoto(QUrl url, QString title) {
    QPointer<MediaUploader> self(this);
    // No conditional around the wait: GCC 12 destroys the result of a conditional co_await twice.
    // Decoded first to fit the window whole; zoomed in, the preview asks for more.
    const PictureBox box = ImagePreviewDialog::firstBox(this);
    QImage image;
    // An invalid address skips loading and leaves a null image, which the dialog is still opened
    // with.
    if (url.isValid())
        image = co_await ImageLoader::instance().load(url, box);
    if (!self)
        co_return;
    // The address and the box go along so the dialog knows where the image came from and which box
    // it was decoded for.
    _showImagePreview(image, title, url, box);
}

QCoro::Task<> MediaUploader::previewPickedPhoto(PickedFile file) {
    QPointer<MediaUploader> self(this);
    // Decoded first to fit the window whole, as above.
    const PictureBox box = ImagePreviewDialog::firstBox(this);
    auto loading = ImageLoader::instance().loadFile(file.path, box); // named first, as above
    const QImage image = co_await std::move(loading);
    if (!self)
        co_return;
    // The picked file's source is passed on as a file: address.
    _showImagePreview(image, file.name, QUrl::fromLocalFile(file.path), box);
}

void MediaUploader::_showImagePreview(const QImage &image, const QString &title, const QUrl &source,
                                      const PictureBox &box) {
    ImagePreviewDialog::open(this, image, title, source, box);
}
