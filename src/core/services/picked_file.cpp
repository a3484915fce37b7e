#include "core/services/picked_file.h"

#include <QFileInfo>

PickedFile PickedFile::fromPath(const QString &path) {
    return {path, QFileInfo(path).fileName()};
}
