#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

class QFile;

// A file open for reading that closes itself when its last copy goes. A QFile that reads it gets its own
// copy of the handle, so no caller ever has to close anything by hand.
class OpenedFile {
public:
    OpenedFile() = default;
    // Takes charge of an open descriptor (-1 for none).
    explicit OpenedFile(int descriptor);
    bool isOpen() const { return bool(m_descriptor); }
    // Opens `file` for reading on its own copy of the handle; false when none is open or that fails.
    bool openIn(QFile &file) const;

private:
    std::shared_ptr<const int> m_descriptor;
};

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
        OpenedFile file;       // open for reading, or none
        bool notPlain = false; // the path names no regular file
        bool empty = false;    // a regular file of no bytes (opened all the same)
        QString error;         // why it could not be opened, when it is a regular file
    };
    // Opens the path for reading when it is a regular file, without waiting on a pipe or a device. A disk
    // may still keep it waiting: call it off the interface thread.
    static Opening openPlain(const QString &path);
};
