#pragma once

#include "core/services/url_opener.h"

#include <QList>

// Records the addresses handed to the desktop instead of opening them.
class FakeUrlOpener : public IUrlOpener {
public:
    QList<QUrl> opened;
    bool answer = true;

    bool openUrl(const QUrl &url) override {
        opened.append(url);
        return answer;
    }

    static FakeUrlOpener *install() {
        auto fake = std::make_unique<FakeUrlOpener>();
        FakeUrlOpener *raw = fake.get();
        UrlOpener::setInstance(std::move(fake));
        return raw;
    }
};
