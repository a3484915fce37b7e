// Map tiles: GET /tiles?x=&y=&z= (other query items such as l, scale and lang are ignored) gives a
// 256-px PNG, a light grid with "z/x/y" written on it, that tells at a glance which tile is where.
// A missing or bad x, y or z gives 400 with a JSON error. The digits are drawn as strokes, so the
// stand-in needs no fonts (it runs as a console program).
#include "standin/standin_routes.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

constexpr int kTile = 256;
constexpr int kMaxZoom = 20;

// Seven-segment strokes of the digits: top, upper right, lower right, bottom, lower left, upper left,
// middle.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void drawGlyph(QPainter &painter, QChar c, const QRectF &box) {
    const qreal l = box.left(), r = box.right(), t = box.top(), b = box.bottom(), m = box.center().y();
    if (c == u'/') {
        painter.drawLine(QPointF(r, t), QPointF(l, b));
        return;
    }
    const int digit = c.digitValue();
    if (digit < 0 || digit > 9)
        return;
    const QLineF segments[7] = {{l, t, r, t}, {r, t, r, m}, {r, m, r, b}, {l, b, r, b},
                                {l, m, l, b}, {l, t, l, m}, {l, m, r, m}};
    for (int i = 0; i < 7; ++i) {
        if (kSegments[digit] & (1 << i))
            painter.drawLine(segments[i]);
    }
}

QByteArray renderTile(int z, int x, int y) {
    QImage image(kTile, kTile, QImage::Format_RGB32);
    // Neighbouring tiles differ slightly, so a moved map is easy to see.
    image.fill((x + y) % 2 == 0 ? QColor(0xF2, 0xF4, 0xF1) : QColor(0xE8, 0xEE, 0xE9));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xCF, 0xD8, 0xDC), 1));
    for (int i = 32; i < kTile; i += 32) {
        painter.drawLine(QPointF(i + 0.5, 0), QPointF(i + 0.5, kTile));
        painter.drawLine(QPointF(0, i + 0.5), QPointF(kTile, i + 0.5));
    }
    painter.setPen(QPen(QColor(0x90, 0xA4, 0xAE), 2));
    painter.drawRect(QRectF(1, 1, kTile - 2, kTile - 2));

    const QString label = QString::number(z) + u'/' + QString::number(x) + u'/' + QString::number(y);
    const qreal glyphHeight = 22;
    const qreal gap = 6;
    qreal glyphWidth = 12;
    qreal width = label.size() * (glyphWidth + gap) - gap;
    if (width > kTile - 24) { // long labels at deep zooms: narrower glyphs
        glyphWidth = (kTile - 24 - (label.size() - 1) * gap) / label.size();
        width = kTile - 24;
    }
    qreal left = (kTile - width) / 2;
    const qreal top = (kTile - glyphHeight) / 2;
    painter.setPen(QPen(QColor(0x37, 0x47, 0x4F), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QChar c : label) {
        drawGlyph(painter, c, QRectF(left, top, glyphWidth, glyphHeight));
        left += glyphWidth + gap;
    }
    painter.end();
    return pngBytes(image);
}

ScriptedReply tileError(const QString &text) {
    Json body = Json::object();
    body["error"] = toStd(text);
    return ScriptedReply::json(body, 400);
}

std::optional<qint64> wholeQueryItem(const StandinRequest &request, const QString &key) {
    const std::optional<QString> text = request.queryItem(key);
    return text ? parseWholeNumber(*text) : std::nullopt;
}

ScriptedReply tileAt(std::optional<qint64> z, std::optional<qint64> x, std::optional<qint64> y) {
    if (!z || *z < 0 || *z > kMaxZoom)
        return tileError(QStringLiteral("z must be a whole number from 0 to ") + QString::number(kMaxZoom));
    const qint64 count = qint64(1) << *z;
    if (!x || *x < 0 || *x >= count)
        return tileError(QStringLiteral("x must be a whole number from 0 to ") + QString::number(count - 1));
    if (!y || *y < 0 || *y >= count)
        return tileError(QStringLiteral("y must be a whole number from 0 to ") + QString::number(count - 1));
    return ScriptedReply::raw(renderTile(int(*z), int(*x), int(*y)), "image/png")
        .withHeader("Cache-Control", "public, max-age=604800");
}

ScriptedReply tile(const StandinRequest &request) {
    return tileAt(wholeQueryItem(request, QStringLiteral("z")), wholeQueryItem(request, QStringLiteral("x")),
                  wholeQueryItem(request, QStringLiteral("y")));
}

} // namespace

void registerTileRoutes(StandinRoutes &routes, StandinState &) {
    routes.add("GET", QStringLiteral("/tiles"),
               [](const StandinRequest &request, const QStringList &) { return tile(request); });
}

void registerPathTileRoutes(StandinRoutes &routes, StandinState &) {
    // "/<z>/<x>/<y>.png": three whole numbers only; any other three-segment path stays unknown.
    routes.add("GET", QStringLiteral("/<z>/<x>/<y>"), [](const StandinRequest &, const QStringList &args) {
        if (args.size() != 3 || !args[2].endsWith(QLatin1String(".png")))
            return ScriptedReply::notFound();
        const std::optional<qint64> z = parseWholeNumber(args[0]);
        const std::optional<qint64> x = parseWholeNumber(args[1]);
        const std::optional<qint64> y = parseWholeNumber(args[2].chopped(4));
        if (!z || !x || !y)
            return ScriptedReply::notFound();
        return tileAt(z, x, y);
    });
}
