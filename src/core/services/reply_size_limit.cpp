#include "core/services/reply_size_limit.h"

#include <QNetworkReply>

std::shared_ptr<const bool> abortPastSizeLimit(QNetworkReply *reply, qint64 limit) {
    auto tooLarge = std::make_shared<bool>(false);
    auto check = [reply, limit, tooLarge](qint64 size) {
        if (*tooLarge || size <= limit)
            return;
        *tooLarge = true;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, check] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            check(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [check](qint64 received, qint64) { check(received); });
    return tooLarge;
}
