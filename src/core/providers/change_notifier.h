#pragma once

#include <QObject>

// A piece of shared state that pages watch: it emits changed() whenever it notifies.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notifyListeners() { emit changed(); }

signals:
    void changed();
};
