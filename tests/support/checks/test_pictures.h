#pragma once

#include <QDir>
#include <QTest>
#include <QWidget>

// Saves a picture of the widget into ZARN_TEST_OUTPUT (when it is set) as "<name>.png", after pending
// layouts and paints, so a person can look at what the test saw. Gives false only when saving failed.
inline bool grabTo(QWidget *widget, QString name) {
    const QByteArray dir = qgetenv("ZARN_TEST_OUTPUT");
    if (dir.isEmpty() || !widget)
        return true;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QTest::qWait(30);
    if (!name.endsWith(QLatin1String(".png")))
        name += QStringLiteral(".png");
    return widget->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/") + name);
}
