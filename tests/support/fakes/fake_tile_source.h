#pragma once

#include "core/services/tile_source.h"
#include "core/utils/co_wait_list.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUrl>

// A tile source that draws its tiles: each load is recorded and answers with a plain tile whose shade
// follows the address, or nothing for the addresses listed in `missing`. With `hold` set, loads wait
// until release().
class FakeTileSource : public ITileSource {
public:
    QList<QUrl> requested;
    QSet<QString> missing;
    bool hold = false;

    QImage cached(const QUrl &url) const override { return m_cache.value(url.toString()); }

    QCoro::Task<QImage> load(QUrl url) override {
        requested.append(url);
        if (hold)
            co_await m_released.wait();
        if (missing.contains(url.toString()))
            co_return QImage();
        QImage image(256, 256, QImage::Format_RGB32);
        const int shade = 150 + int(qHash(url.toString()) % 90);
        image.fill(QColor(shade, shade, 200));
        m_cache.insert(url.toString(), image);
        co_return image;
    }

    void release() { m_released.wakeAll(); }

    static FakeTileSource *install() {
        auto fake = std::make_unique<FakeTileSource>();
        FakeTileSource *raw = fake.get();
        TileSource::setInstance(std::move(fake));
        return raw;
    }

private:
    QHash<QString, QImage> m_cache;
    CoWaitList m_released;
};
