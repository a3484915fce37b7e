#include "core/services/picked_file.h"

#include "core/utils/off_thread.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PickedFile PickedFile::fromPath(const QString &path) {
    return {path, QFileInfo(path).fileName()};
}

bool PickedFile::isPlainFile(const QString &path) {
    if (path.isEmpty())
        return false;
    struct stat entry {};
    // stat() follows links: a link to a pipe is a pipe.
    return ::stat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISREG(entry.st_mode);
}

QCoro::Task<QStringList> PickedFile::plainFiles(QStringList paths) {
    QFuture<QStringList> checked = runOffThread([paths] {
        QStringList plain;
        for (const QString &path : paths) {
            if (isPlainFile(path))
                plain.append(path);
        }
        return plain;
    });
    co_return co_await checked;
}

PickedFile::Opening PickedFile::openPlain(const QString &path) {
    Opening opening;
    if (path.isEmpty()) {
        opening.notPlain = true;
        return opening;
    }
    // Without O_NONBLOCK, opening a pipe waits for a writer and a device may wait for its line.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        opening.error = QString::fromLocal8Bit(std::strerror(errno));
        return opening;
    }
    struct stat entry {};
    if (::fstat(descriptor, &entry) != 0 || !S_ISREG(entry.st_mode)) {
        ::close(descriptor);
        opening.notPlain = true;
        return opening;
    }
    // A regular file reads the same either way; the flag only mattered for the opening.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    opening.descriptor = descriptor;
    return opening;
}

bool PickedFile::adopt(int descriptor, QFile &file) {
    if (descriptor < 0)
        return false;
    if (file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(descriptor);
    return false;
}
