#pragma once

#include <QMessageLogContext>
#include <QStringList>

// The messages a test's message handler took: install with qInstallMessageHandler(captureLog).
inline QStringList g_log;
inline void captureLog(QtMsgType, const QMessageLogContext &, const QString &msg) {
    g_log.append(msg);
}
