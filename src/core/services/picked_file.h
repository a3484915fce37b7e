#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class QFile;

// A file the user picked on disk: its path and its own file name.
//
// Only a regular file with something in it is taken, once its links are resolved: a folder, a pipe, a
// device or a socket is refused, and so is an empty file (it would show broken and go out as an empty
// part). Opening a pipe nobody writes to never returns, so the path is checked when it is picked and
// again when it is opened, and the opening itself never waits on such a file, even on one put in the
// path's place after the check.
struct PickedFile {
    QString path;
    QString name;

    static PickedFile fromPath(const QString &path);

    // What a picker takes of the paths the user picked, checked on a worker: the regular files with
    // something in them, in their order, and for the others the notice to show, in the interface
    // language (that of the first path refused).
    struct Checked {
        QStringList accepted;
        QString refusal; // empty when every path was taken
    };
    static QCoro::Task<Checked> check(QStringList paths);

    // The outcome of opening a path for reading.
    struct Opening {
        int descriptor = -1;   // open for reading, or -1
        bool notPlain = false; // the path names no regular file
        bool empty = false;    // a regular file of no bytes (opened all the same)
        QString error;         // why it could not be opened, when it is a regular file
    };
    // Opens the path for reading when it is a regular file, without waiting on a pipe or a device. A disk
    // may still keep it waiting: call it off the interface thread.
    static Opening openPlain(const QString &path);
    // Hands an open descriptor to `file`, which closes it; false (and the descriptor closed) on failure.
    static bool adopt(int descriptor, QFile &file);
};
