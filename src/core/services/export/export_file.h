#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

// One table of a file export: the column labels, then one row of texts per entry, in order.
struct ExportTable {
    QStringList labels;
    QList<QStringList> rows;
};

// What the save step of an export says: the dialog's title and filter, the text in front of the saved
// path, and the text in front of a failure of the dialog or the write.
struct ExportSaveTexts {
    QString dialogTitle;
    QString nameFilter;
    QString savedPrefix;
    QString saveErrorPrefix;
};

namespace ExportFile {

// The name proposed to the user: the prefix, the time now in milliseconds since the epoch, the suffix
// (".pdf").
QString proposedName(const QString &prefix, const QString &suffix);

// Builds the file's bytes on a worker thread, so the page stays usable; after a moment without an
// answer the foot of the window says that the export is under way. A failure of `build` (an exception)
// is raised here, on the caller's thread.
QCoro::Task<QByteArray> buildOffThread(QPointer<QWidget> page, std::function<QByteArray()> build);

// Writes the bytes to the path, making the folders on the way; the old file stays intact when the
// write fails. Gives the failure's text, or nothing when the file was written.
QString writeFile(const QString &path, const QByteArray &bytes);

// Asks where to save (a cancel ends silently), writes, and reports on the page while it is shown:
// the saved path on green, or `core.error`, a blank, the save error text and the failure on red.
QCoro::Task<> save(QPointer<QWidget> page, QByteArray bytes, QString proposedName, ExportSaveTexts texts);

// The red bar: `core.error`, a blank and the message, when the page is still shown.
void showError(QWidget *page, const QString &message);

} // namespace ExportFile
