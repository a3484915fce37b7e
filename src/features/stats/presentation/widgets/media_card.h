#pragma once

#include "features/stats/data/models/company_model.h"

#include <QFrame>
#include <QList>
#include <optional>

class NetworkImageView;

// A company's photos and video on its details page: a strip of thumbnails (a click shows the photo large,
// zoomable) and a button that opens the video in the desktop's handler.
class MediaCard : public QFrame {
    Q_OBJECT
public:
    MediaCard(const QList<CompanyImage> &images, const std::optional<QString> &videoUrl,
              QWidget *parent = nullptr);

    // Whether a record with these photos and this video address has a media card at all.
    static bool hasMedia(const QList<CompanyImage> &images, const std::optional<QString> &videoUrl);

    QList<NetworkImageView *> thumbnails() const { return m_thumbnails; }
    // The photo of a thumbnail, large, in a dialog over the window.
    void openPhoto(int index);
    // Opens the video address unchanged, when it is an http or https address with a host.
    void openVideo();

private:
    QList<NetworkImageView *> m_thumbnails;
    std::optional<QString> m_videoUrl;
};
