#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The icons of the chat and the media viewer (assets/icons/media_<name>.svg), drawn in a colour like
// AppIcons': "close", "play", "send", "reply", "check", "done_all", "schedule", ...
class MediaIcons {
public:
    static QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, int size, const QColor &color);
};
