#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

// The media area's own data: how often each file was asked for, and which files never answer.
struct StandinMediaState {
    QHash<QString, int> hits; // by path, every GET under /media/ counted, known or not
    QSet<QString> stalled;    // paths whose request stays open without a reply
    bool stallAll = false;    // every /media/ request stays open

    int hitsOf(const QString &path) const { return hits.value(path); }
};

// Paths of the demo files the media area seeds.
namespace StandinMediaPaths {
// A short video clip the stand-in draws itself (MJPEG frames in an AVI file).
inline const QString demoClip = QStringLiteral("/media/chat/demo_clip.avi");
// A demo photo of the chat.
inline const QString demoPhoto = QStringLiteral("/media/chat/demo_photo.png");
// A 2 GiB "picture" (a PNG signature, then zeros), made as it is sent; with "?length=no" it comes in
// chunks, without its Content-Length.
inline const QString hugePicture = QStringLiteral("/media/chat/huge_picture.png");
// "/stream/<size>/": `size` bytes made as they are sent, a PNG signature then zeros, or with "type=json"
// a "[" then zeros (as JSON); "framing=chunked" or "framing=close" sends them without a Content-Length.
inline QString streamPath(qint64 size, const QString &query = QString()) {
    return QStringLiteral("/stream/") + QString::number(size) + QStringLiteral("/") +
           (query.isEmpty() ? QString() : QStringLiteral("?") + query);
}
// A file whose name tries to climb out of a folder it is saved in.
inline const QString hostileName = QStringLiteral("/media/chat/..%2F..%2Fx.sh");
} // namespace StandinMediaPaths

// Draws the demo clip: `frames` frames of a moving mark on a coloured ground, as an MJPEG AVI file.
QByteArray makeDemoClip(int frames = 24, int width = 320, int height = 240, int framesPerSecond = 12);
