#pragma once

// The test process's own memory, as Linux tells it in /proc/self.

#include <QByteArray>
#include <QFile>

namespace ProcessMemory {

// A line of /proc/self/status in bytes ("VmHWM", "VmRSS"); -1 when it cannot be read.
inline qint64 statusBytes(const QByteArray &key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Starts a new peak of the resident memory (VmHWM); false when the system does not let it be reset.
inline bool resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace ProcessMemory
