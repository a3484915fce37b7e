#include "core/services/picked_file.h"

#include "core/utils/off_thread.h"
#include "i18n/translations.h"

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

namespace {
enum class Refusal { none, notPlain, empty };

// Looks at the file's entry only, never opens it; that can still wait on a slow or vanished disk, so it
// runs off the interface thread.
Refusal refusalOf(const QString &path) {
    struct stat entry {};
    // stat() follows links: a link to a pipe is a pipe.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return Refusal::notPlain;
    return entry.st_size == 0 ? Refusal::empty : Refusal::none;
}
} // namespace

QCoro::Task<PickedFile::Checked> PickedFile::check(QStringList paths) {
    QFuture<QList<Refusal>> checking = runOffThread([paths] {
        QList<Refusal> refusals;
        for (const QString &path : paths)
            refusals.append(refusalOf(path));
        return refusals;
    });
    const QList<Refusal> refusals = co_await checking;
    // The texts are read here, on the interface thread.
    Checked checked;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const Refusal refusal = refusals.value(i, Refusal::notPlain);
        if (refusal == Refusal::none)
            checked.accepted.append(paths[i]);
        else if (checked.refusal.isEmpty())
            checked.refusal = refusal == Refusal::empty ? t().core.emptyFile : t().core.notPlainFile;
    }
    co_return checked;
}

PickedFile::Opening PickedFile::openPlain(const QString &path) {
    Opening opening;
    if (path.isEmpty()) {
        opening.notPlain = true;
        return opening;
    }
    // Without O_NONBLOCK, opening a pipe waits for a writer and a device may wait for its line; with
    // O_NOCTTY a terminal opened here never becomes the process's own.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    opening.file = OpenedFile(descriptor);
    opening.empty = entry.st_size == 0;
    return opening;
}

OpenedFile::OpenedFile(int descriptor) {
    if (descriptor >= 0)
        m_descriptor = std::shared_ptr<const int>(new int(descriptor), [](const int *held) {
            ::close(*held);
            delete held;
        });
}

bool OpenedFile::openIn(QFile &file) const {
    if (!m_descriptor)
        return false;
    const int copy = ::fcntl(*m_descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    if (file.open(copy, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(copy);
    return false;
}
