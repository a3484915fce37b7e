#pragma once

#include "core/services/file_picker.h"

#include <QList>
#include <QStringList>

// A file picker that answers as the test scripted it: each call takes the next scripted answer (none
// left: cancelled) and is recorded.
class FakeFilePicker : public IFilePicker {
public:
    struct Call {
        QString kind; // "open" or "save"
        QString title;
        QString nameFilter;
        bool multiple = false;
        QString proposedName;
    };

    QList<QStringList> openAnswers;            // the files of each open call, in order
    QList<std::optional<QString>> saveAnswers; // the path of each save call, in order
    QList<Call> calls;

    QCoro::Task<QStringList> openFiles(QWidget *, QString title, QString nameFilter, bool multiple) override {
        calls.append({QStringLiteral("open"), title, nameFilter, multiple, QString()});
        co_return openAnswers.isEmpty() ? QStringList() : openAnswers.takeFirst();
    }
    QCoro::Task<std::optional<QString>> savePath(QWidget *, QString title, QString proposedName,
                                                 QString nameFilter) override {
        calls.append({QStringLiteral("save"), title, nameFilter, false, proposedName});
        co_return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }

    // Puts a fresh fake in place of the run's picker and gives it; it lives until the next install.
    static FakeFilePicker *install() {
        auto fake = std::make_unique<FakeFilePicker>();
        FakeFilePicker *raw = fake.get();
        FilePicker::setInstance(std::move(fake));
        return raw;
    }
};
