#include "standin_bulk.h"

#include "standin_chat.h"
#include "standin_products.h"
#include "standin_state.h"

#include <QDateTime>

void seedBulkData(StandinState &state, int products, int messages) {
    StandinAccount *seller = state.accountByPhone(QStringLiteral("998901234567"));
    if (!seller)
        return;
    StandinProductsState &shop = state.area<StandinProductsState>();
    QList<Json> demo; // copies: the list grows below
    for (const StandinProduct *product : shop.ownedBy(seller->id))
        demo.append(product->record);
    for (int i = 0; i < products && !demo.isEmpty(); ++i) {
        Json record = demo.at(i % demo.size());
        record["id"] = shop.nextProductId++;
        record["name"] = record["name"].get<std::string>() + " #" + std::to_string(i + 1);
        record["quantity"] = (i * 37) % 1000;
        shop.products.append(StandinProduct{seller->id, record});
    }

    StandinChatState &chat = state.area<StandinChatState>();
    StandinChatConversation *conversation = chat.find(QStringLiteral("12"));
    if (!conversation)
        return;
    Json recent = conversation->messages;
    conversation->messages = Json::array();
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    for (int i = 0; i < messages; ++i) {
        const bool fromCustomer = i % 3 != 0;
        chat.addMessage(*conversation, fromCustomer ? conversation->customerId : seller->id,
                        QStringLiteral("Xabar ") + QString::number(i + 1) +
                            QStringLiteral(": narxi va yetkazib berish muddati haqida savol."),
                        QStringLiteral("text"), nullptr, nullptr, std::nullopt,
                        standinChatTime(start.addSecs(i * 300)));
    }
    for (const Json &message : recent)
        conversation->messages.push_back(message);
}
