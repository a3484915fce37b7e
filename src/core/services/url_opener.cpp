/*
 * Keeps one process-wide handler, the desktop's by default, in a function-local static. open
 * checks each address with isOpenable before handing it to that handler, and setInstance swaps the
 * handler.
 */
#include "core/services/url_opener.h"

#include <QDebug>
#include <QDesktopServices>

namespace {

std::unique_ptr<IUrlOpener> &current() {
    static std::unique_ptr<IUrlOpener> opener = std::make_unique<DesktopUrlOpener>();
    return opener;
}

} // namespace

bool DesktopUrlOpener::openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

bool UrlOpener::isOpenable(const QUrl &url) {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    // Example: "mailto:a@b" is valid and absolute, but its scheme is neither http nor https, so it
    // is refused.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool UrlOpener::open(const QUrl &url) {
    if (!isOpenable(url)) {
        qDebug().noquote() << QStringLiteral("🔗 Refused to open an address of scheme \"") + url.scheme() +
                                  QStringLiteral("\"");
        return false;
    }
    return current()->openUrl(url);
}

void UrlOpener::setInstance(std::unique_ptr<IUrlOpener> opener) {
    // A null argument puts a fresh desktop handler back, so current() never holds null.
    current() = opener ? std::move(opener) : std::make_unique<DesktopUrlOpener>();
}
