#pragma once

#include "core/services/picked_file.h"
#include "core/services/picture_decoder.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QImage;
class QScrollArea;
class QVBoxLayout;
class MediaDropZone;

// The panel in which a seller gathers up to 20 photos and one optional video: the server's photos and
// video and the files picked on the page. It owns none of the lists: the owning page hands them in with
// setMedia() and gets every change back through its actions, then hands the new lists in again.
class MediaUploader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPhotos = 20;

    using PhotosChanged = std::function<void(const QList<PickedFile> &)>;
    using VideoChanged = std::function<void(const std::optional<PickedFile> &)>;
    using ExistingPhotoRemoved = std::function<void(const QVariantMap &)>;

    explicit MediaUploader(QWidget *parent = nullptr);

    // The lists to show; the same lists again change nothing. `existingPhotos` are maps with "id" (integer)
    // and "url" (text).
    void setMedia(const QList<PickedFile> &newPhotos,
                  const std::optional<PickedFile> &newVideo = std::nullopt,
                  const QList<QVariantMap> &existingPhotos = {},
                  const std::optional<QString> &existingVideoUrl = std::nullopt);
    void setOnPhotosChanged(PhotosChanged action) { m_onPhotosChanged = std::move(action); }
    void setOnVideoChanged(VideoChanged action) { m_onVideoChanged = std::move(action); }
    // Without it the delete icon of a server photo does nothing.
    void setOnExistingPhotoRemoved(ExistingPhotoRemoved action) {
        m_onExistingPhotoRemoved = std::move(action);
    }

    // Whether `pickedNow` more photos fit beside those on the server and those already picked.
    static bool photoLimitAllows(int existing, int picked, int pickedNow);
    // The uploader's address rule: an address beginning "http" is used as it is, any other gets the base
    // address put directly in front. The result is given only when it is an http or https address with
    // a host and, when the base was put in front, on the base's own host and port.
    static std::optional<QUrl> serverAddress(const QString &address, const QString &baseUrl);
    // The same on the service's base address.
    static std::optional<QUrl> serverAddress(const QString &address);

    // The user's actions, also for tests and keyboard paths.
    QCoro::Task<> _pickFiles();
    QCoro::Task<> _pickVideo();
    void _removeFile(const PickedFile &file);
    void _removeVideo();
    void _openVideo(const QString &address);
    void _showImagePreview(const QImage &image, const QString &title, const QUrl &source = {},
                           const PictureBox &box = {});

    QList<PickedFile> newPhotos() const { return m_newPhotos; }
    QList<QVariantMap> existingPhotos() const { return m_existingPhotos; }

private:
    void rebuild();
    void rebuildPhotoList();
    void rebuildVideoArea();
    void tapVideoRow();
    void startPick(bool photos);
    void startDetachedPreview(const QUrl &url, const QString &title);
    QCoro::Task<> previewServerPhoto(QUrl url, QString title);
    QCoro::Task<> previewPickedPhoto(PickedFile file);

    QList<PickedFile> m_newPhotos;
    std::optional<PickedFile> m_newVideo;
    QList<QVariantMap> m_existingPhotos;
    std::optional<QString> m_existingVideoUrl;
    PhotosChanged m_onPhotosChanged;
    VideoChanged m_onVideoChanged;
    ExistingPhotoRemoved m_onExistingPhotoRemoved;

    bool m_built = false;
    MediaDropZone *m_photoZone;
    QScrollArea *m_photoScroll;
    QWidget *m_photoRows;
    QVBoxLayout *m_photoRowsLayout;
    QWidget *m_videoArea;
    QVBoxLayout *m_videoLayout;
};
