/*
 * Holds the run's file picker and layers a checked open on top of it. A function-local static
 * starts as a desktop picker; setInstance swaps it and instance hands it out. Both desktop methods
 * build a QFileDialog owned by the parent, configure it and pass it to runDialog, which opens it
 * without blocking and suspends until it finishes. openChecked asks the current picker for paths,
 * keeps the first when one file is wanted, and has PickedFile::check sort them off the interface
 * thread. It then warns about refusals over a parent still on screen and wraps each accepted path.
 */
#include "core/services/file_picker.h"

#include "core/utils/message_helper.h"

#include "i18n/translations.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Made on the first call and owned for the whole run; it is never null, because setInstance puts a
// desktop picker back in place of null.
std::unique_ptr<IFilePicker> &current() {
    static std::unique_ptr<IFilePicker> picker = std::make_unique<DesktopFilePicker>();
    return picker;
}

// Opens the dialog window-modal and waits for it to close; the dialog goes with its parent.
QCoro::Task<QStringList> runDialog(QFileDialog *dialog) {
    // The dialog is a child of its parent, so it dies if the parent is destroyed while the task
    // waits; the guard then reads as null and the result is empty, as if the dialog were
    // cancelled.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!guard)
        co_return {};
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    // Freed on a later turn of the event loop, after the selection has been copied out.
    dialog->deleteLater();
    co_return files;
}

} // namespace

QCoro::Task<QStringList> DesktopFilePicker::openFiles(QWidget *parent, QString title, QString nameFilter,
                                                      bool multiple) {
    auto *dialog = new QFileDialog(parent, title, QString(), nameFilter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Only files that already exist can be chosen, so a typed name that is not on disk is not
    // returned.
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    co_return co_await runDialog(dialog);
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::savePath(QWidget *parent, QString title,
                                                                QString proposedName, QString nameFilter) {
    auto *dialog = new QFileDialog(parent, title, QString(), nameFilter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Starts in the user's documents with the proposed name; a name typed without its extension gets it.
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // For example, "report.xlsx" gives the suffix "xlsx", so a typed "march" is saved as
    // "march.xlsx". A name without a dot leaves no default suffix. QFileInfo takes the part after
    // the last dot, so "a.tar.gz" gives "gz".
    const QString suffix = QFileInfo(proposedName).suffix();
    if (!suffix.isEmpty())
        dialog->setDefaultSuffix(suffix);
    dialog->selectFile(proposedName);
    const QStringList files = co_await runDialog(dialog);
    if (files.isEmpty())
        co_return std::nullopt;
    // A save dialog in AnyFile mode gives one path.
    co_return files.first();
}

IFilePicker &FilePicker::instance() {
    return *current();
}

void FilePicker::setInstance(std::unique_ptr<IFilePicker> picker) {
    current() = picker ? std::move(picker) : std::make_unique<DesktopFilePicker>();
}

QString FilePicker::imageFilter() {
    // Yields "Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)".
    return QStringLiteral("Images (*.") + imageExtensions().join(QStringLiteral(" *.")) + QLatin1Char(')');
}

QStringList FilePicker::imageExtensions() {
    return {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp")};
}

QString FilePicker::videoFilter() {
    return QStringLiteral("Videos (*.mp4 *.mov *.avi *.mkv *.webm *.m4v)");
}

QString FilePicker::allFilesFilter() {
    return t().core.allFiles + QStringLiteral(" (*)");
}

QCoro::Task<QList<PickedFile>> FilePicker::openChecked(QWidget *parent, QString title, QString nameFilter,
                                                       bool multiple) {
    // Tracks the parent across both waits below; either wait may outlive it.
    QPointer<QWidget> context(parent);
    // Named first: GCC 12 destroys a temporary argument inside a co_await expression twice.
    auto picking = instance().openFiles(parent, std::move(title), std::move(nameFilter), multiple);
    QStringList paths = co_await std::move(picking);
    QList<PickedFile> files;
    // If the parent is gone, the picked paths are dropped and nothing is shown.
    if (!context || paths.isEmpty())
        co_return files;
    if (!multiple)
        paths = QStringList{paths.first()};
    auto checking = PickedFile::check(paths);
    const PickedFile::Checked checked = co_await std::move(checking);
    // Checked again because the check itself suspends the task.
    if (!context)
        co_return files;
    // The warning is shown only while the parent is on screen; the accepted files are still
    // returned either way.
    if (!checked.refusal.isEmpty() && context->isVisible())
        MessageHelper::showWarning(context, checked.refusal);
    for (const QString &path : checked.accepted)
        files.append(PickedFile::fromPath(path));
    co_return files;
}
