#pragma once

#include <QString>
#include <QUrl>

// A remote address as log lines and messages show it: host and path, never the query (it may carry a
// token).
inline QString shownAddress(const QUrl &url) {
    return url.host() + url.path();
}
