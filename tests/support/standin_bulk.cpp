#include "standin_bulk.h"

#include "standin_chat.h"
#include "standin_products.h"
#include "standin_reply.h"
#include "standin_state.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>

namespace {

// A message with index i is among the newest when messages - i <= 48. With 5000 messages that
// covers indices 4952 to 4999, and those divisible by four (4952, 4956, …, 4996) become 12 photos.
constexpr int kBulkPhotoSpan = 48; // the newest bulk messages among which photos are

// A camera-sized photo, its colours after `seed`, as PNG.
QByteArray bulkPhoto(int seed) {
    // Hues are taken modulo 360, so any seed gives a valid colour. painter.end finishes drawing
    // before the image is encoded.
    QImage image(1024, 768, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 140, 220));
    sky.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 120, 160));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((seed * 53) % 360, 200, 120));
    painter.drawEllipse(QPoint(300 + seed % 200, 600), 420, 260);
    painter.end();
    return pngBytes(image);
}

} // namespace

void seedBulkData(StandinState &state, int products, int messages) {
    StandinAccount *seller = state.accountByPhone(QStringLiteral("998901234567"));
    if (!seller)
        return;
    StandinProductsState &shop = state.area<StandinProductsState>();
    QList<Json> demo; // copies: the list grows below
    for (const StandinProduct *product : shop.ownedBy(seller->id))
        demo.append(product->record);
    // Cycles through the demo products by i % demo.size(). The loop does not run at all when the
    // seller owns none, which also rules out a modulo by zero.
    for (int i = 0; i < products && !demo.isEmpty(); ++i) {
        Json record = demo.at(i % demo.size());
        record["id"] = shop.nextProductId++;
        // With i = 0 a name gains " #1", and the numbering runs up to the product count.
        record["name"] = record["name"].get<std::string>() + " #" + std::to_string(i + 1);
        // Quantities vary but stay below 1000: with i = 30, (30 * 37) % 1000 = 110.
        record["quantity"] = (i * 37) % 1000;
        shop.products.append(StandinProduct{seller->id, record});
    }

    StandinChatState &chat = state.area<StandinChatState>();
    StandinChatConversation *conversation = chat.find(QStringLiteral("12"));
    if (!conversation)
        return;
    // Saves the existing messages and empties the list. The generated messages are added first and
    // the saved ones are appended back at the end, so they stay the newest.
    Json recent = conversation->messages;
    conversation->messages = Json::array();
    // Messages are 300 s apart from 30 days before demoNow. 5000 messages span 1,500,000 s, about
    // 17.4 days, so they all stay in the past.
    const QDateTime start = state.demoNow().addDays(-30);
    for (int i = 0; i < messages; ++i) {
        // Index multiples of three come from the seller and the rest from the customer, so two of
        // every three messages are the customer's.
        const bool fromCustomer = i % 3 != 0;
        const int senderId = fromCustomer ? conversation->customerId : seller->id;
        const QString at = standinChatTime(start.addSecs(i * 300));
        // Among the newest messages every fourth one is a photo of its own, so the open conversation
        // shows pictures.
        if (messages - i <= kBulkPhotoSpan && i % 4 == 0) {
            const QString path = QStringLiteral("/media/chat/bulk_") + QString::number(i + 1) +
                                 QStringLiteral(".png");
            // Each photo gets its own media path, under which the server returns its PNG bytes.
            state.media.insert(path, StandinMedia{"image/png", bulkPhoto(i)});
            chat.addMessage(*conversation, senderId, QString(), QStringLiteral("image"),
                            path.toStdString(), Json{{"name", "rasm.png"}, {"size", 40960}}, std::nullopt, at);
            continue;
        }
        chat.addMessage(*conversation, senderId,
                        QStringLiteral("Xabar ") + QString::number(i + 1) +
                            QStringLiteral(": narxi va yetkazib berish muddati haqida savol."),
                        QStringLiteral("text"), nullptr, nullptr, std::nullopt, at);
    }
    for (const Json &message : recent)
        conversation->messages.push_back(message);
}
