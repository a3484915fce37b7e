#pragma once

#include <QString>

// A file the user picked on disk: its path and its own file name.
struct PickedFile {
    QString path;
    QString name;

    static PickedFile fromPath(const QString &path);
};
