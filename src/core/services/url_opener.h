#pragma once

#include <QUrl>
#include <memory>

// Hands a web address to the desktop's default handler.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool openUrl(const QUrl &url) = 0;
};

class DesktopUrlOpener : public IUrlOpener {
public:
    bool openUrl(const QUrl &url) override;
};

// Opens only http and https addresses that name a host; everything else (file:, javascript:, a scheme
// without host, a relative address) is refused and never reaches the handler.
class UrlOpener {
public:
    static bool isOpenable(const QUrl &url);
    // False when the address is refused or the handler could not open it.
    static bool open(const QUrl &url);

    // Replaces the handler of the run (null restores the desktop's); for tests.
    static void setInstance(std::unique_ptr<IUrlOpener> opener);
};
