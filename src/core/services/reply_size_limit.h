#pragma once

#include <QtGlobal>
#include <memory>

class QNetworkReply;

// Watches a download against a size limit: once the announced length or the bytes received pass
// `limit`, the reply is aborted on the next turn of the event loop. The flag it gives turns true then;
// it is shared with the reply's handlers, which may still run after the caller's frame has gone.
// The caller checks the flag, and what the reply holds, once the reply has finished.
std::shared_ptr<const bool> abortPastSizeLimit(QNetworkReply *reply, qint64 limit);
