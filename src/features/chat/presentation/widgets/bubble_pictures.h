#pragma once

#include "core/services/image_loader.h"
#include "core/widgets/media/picture_need.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QUrl>
#include <memory>

// The pictures of the chat's media bubbles: each asked of the image loader for the bubble's box in the
// device pixels it is painted with, and kept here once given, cut to the bubble's shape, whether or not
// the loader's memory took it. So a picture is asked for once (again only for a denser screen) and never
// at each paint; a list that goes lets the downloads still on their way go.
class BubblePictures : public QObject {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    // `box` is the bubble's medium in points; `keptKiB` what the kept pictures may take, in kibibytes.
    BubblePictures(QSizeF box, int keptKiB, QObject *parent = nullptr);
    ~BubblePictures() override;

    // The picture at `url` (a picked file when `localPath` is not empty) for a bubble painted with
    // `ratio` device pixels a point; asked for when it is not here yet.
    QImage pictureFor(const QUrl &url, const QString &localPath, qreal ratio, State *state);
    // How many times the picture at this address was asked of the image loader; -1 when nothing of it
    // is kept (tests).
    int askCount(const QUrl &url) const;

signals:
    // A picture arrived: the view repaints.
    void arrived();

private:
    struct Held {
        PictureNeed need;
        QImage image;
    };
    void ask(const QUrl &url, const QString &localPath, const PictureBox &box);

    QSizeF m_box;
    // The addresses (a picked file's too) asked of the image loader, each with what lets its download go
    // when the list goes before the picture came.
    QHash<QString, std::shared_ptr<ImageLoader::LoadCancel>> m_requested;
    QSet<QString> m_failed;
    QCache<QString, Held> m_held; // by address, its cost in kibibytes of pixels
};
