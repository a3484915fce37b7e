#pragma once

#include "core/services/picked_file.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

// The desktop's file dialogs. Never blocks the event loop: the dialog opens window-modal and the task
// resumes when it closes.
class IFilePicker {
public:
    virtual ~IFilePicker() = default;
    // Files the user picked, in the order given; empty when the dialog was cancelled. `nameFilter` is a
    // dialog filter such as "Images (*.png *.jpg)".
    virtual QCoro::Task<QStringList> openFiles(QWidget *parent, QString title, QString nameFilter,
                                               bool multiple) = 0;
    // Where to save a file, proposed under `proposedName`; nothing when the dialog was cancelled.
    virtual QCoro::Task<std::optional<QString>> savePath(QWidget *parent, QString title, QString proposedName,
                                                         QString nameFilter) = 0;
};

// QFileDialog opened with open(): the platform's own dialog where there is one.
class DesktopFilePicker : public IFilePicker {
public:
    QCoro::Task<QStringList> openFiles(QWidget *parent, QString title, QString nameFilter,
                                       bool multiple) override;
    QCoro::Task<std::optional<QString>> savePath(QWidget *parent, QString title, QString proposedName,
                                                 QString nameFilter) override;
};

// The picker of the run; tests put a scripted one in its place.
class FilePicker {
public:
    static IFilePicker &instance();
    // Replaces the picker of the run (null restores the desktop's).
    static void setInstance(std::unique_ptr<IFilePicker> picker);

    // Asks for files to read and hands out only those that may be read: regular files with something in
    // them, checked off the interface thread (one when `multiple` is false). When any was refused, the
    // notice that says why shows over `parent` while it is on screen. Empty when cancelled or none passed.
    static QCoro::Task<QList<PickedFile>> openChecked(QWidget *parent, QString title, QString nameFilter,
                                                      bool multiple);

    // The name filters the pages use.
    static QString imageFilter();
    // The picture extensions of imageFilter(), lower case, without the dot.
    static QStringList imageExtensions();
    static QString videoFilter();
    // Every file, whatever its name: "All files (*)" in the interface language.
    static QString allFilesFilter();
};
