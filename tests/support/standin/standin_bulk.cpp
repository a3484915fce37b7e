/*
 * Seeds a large shop on top of the regular demo data by cloning records the earlier areas already
 * put into StandinState. seedBulkData copies the demo seller's products under new ids and slips a
 * long, older message history in front of conversation "12". seedBulkModeration clones the first
 * pending product and adds pending seller profiles. seedBulkCompanies clones the first company of
 * one activity type. Each function returns quietly when the record it copies from is absent, so it
 * has to run after the areas' own seed functions. Pictures are drawn with QPainter and stored in
 * state.media under the addresses the new records point to.
 */
#include "standin/standin_bulk.h"

#include "standin/standin_chat.h"
#include "standin/standin_companies.h"
#include "standin/standin_products.h"
#include "standin/standin_reply.h"
#include "standin/standin_routes.h"
#include "standin/standin_state.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>

namespace {

// With the default 5000 messages, the photo branch covers i from 4952 to 4999 and fires where i %
// 4 == 0, giving 12 photos.
constexpr int kBulkPhotoSpan = 48; // the newest bulk messages among which photos are

// A camera-sized photo, its colours after `seed`, as PNG.
QByteArray bulkPhoto(int seed) {
    // Drawn anew on every call, so each chat photo has bytes of its own. The hue turns 37 degrees
    // per seed: for seed 4 the sky runs from hue 148 to 268, and the hill's centre x is 304.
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

// A small photo, one of a few patterns: the files of many addresses share their bytes.
QByteArray bulkPattern(int seed) {
    // Only the pattern number reaches drawnOnce's key, so seeds 3 and 11 both ask for "bulk
    // pattern 3".
    constexpr int kPatterns = 8;
    const int pattern = seed % kPatterns;
    return drawnOnce(QStringLiteral("bulk pattern ") + QString::number(pattern), [pattern] {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(pattern * 45, 150, 200));
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv((pattern * 45 + 180) % 360, 160, 120));
        painter.drawEllipse(QPoint(160, 120), 60 + pattern * 6, 50);
        painter.end();
        return pngBytes(image);
    });
}

} // namespace

// Product 7 maps to "/media/bulk/product_7.png". seedBulkModeration stores a picture under this
// address for each number it creates.
QString bulkProductPhotoPath(int number) {
    return QStringLiteral("/media/bulk/product_") + QString::number(number) + QStringLiteral(".png");
}

QString bulkCompanyLogoPath(int number) {
    return QStringLiteral("/media/bulk/logo_") + QString::number(number) + QStringLiteral(".png");
}

// Products are added only when at least one pending product exists. The profiles are added either
// way.
void seedBulkModeration(StandinState &state, int products, int profiles) {
    StandinProductsState &shop = state.area<StandinProductsState>();
    const QList<StandinProduct *> waiting = shop.pending();
    if (!waiting.isEmpty()) {
        // Taken by value before the loop, because appending to shop.products may move the product
        // the pointer refers to.
        const StandinProduct model = *waiting.first();
        for (int i = 1; i <= products; ++i) {
            Json record = model.record;
            record["id"] = shop.nextProductId++;
            record["name"] = "Navbatdagi mahsulot " + std::to_string(i);
            // Prices follow the number: i = 1 gives "1001.00".
            record["price"] = std::to_string(1000 + i) + ".00";
            const QString path = bulkProductPhotoPath(i);
            state.media.insert(path, StandinMedia{"image/png", bulkPattern(i)});
            record["images"] = Json::array(
                {Json{{"id", state.nextImageId++}, {"url", path.toStdString()}, {"is_main", true}}});
            shop.products.append(StandinProduct{model.ownerId, record});
        }
    }
    for (int i = 1; i <= profiles; ++i) {
        // Numbers are padded to six digits: i = 42 gives the login phone "998977000042" and the
        // contact phone "+998977000042".
        const QString digits = QString::number(i).rightJustified(6, u'0');
        StandinAccount &account = state.addAccount(QStringLiteral("998977") + digits,
                                                   QStringLiteral("seller1234"), QStringLiteral("seller"));
        Json &profile = profileOf(state, account);
        profile["user_id"] = account.id;
        profile["status"] = "pending";
        profile["status_text"] = "Tekshirilmoqda";
        profile["organization_name"] = "Navbatdagi korxona " + std::to_string(i);
        profile["director_name"] = "Rahbar " + std::to_string(i);
        profile["legal_address"] = "Toshkent shahri";
        // "30" plus seven padded digits: i = 42 gives "300000042".
        profile["INN"] = (QStringLiteral("30") + QString::number(i).rightJustified(7, u'0')).toStdString();
        profile["contact_phone"] = toStd(QStringLiteral("+998977") + digits);
        profile["updated_at"] = "2024-05-01T10:00:00Z";
        profile["images"] = Json::array();
    }
}

void seedBulkCompanies(StandinState &state, int companies, int activityId) {
    StandinCompaniesState &area = state.area<StandinCompaniesState>();
    // The activity is matched by its name, because that name, not the id, is what a company's list
    // entry stores.
    const Json *type = findById(state.activities, activityId);
    if (!type)
        return;
    const Json activity = (*type)["name"];
    const StandinCompany *model = nullptr;
    int profileId = 0;
    int userId = 0;
    for (const StandinCompany &company : area.companies) {
        // Entries without "activity" compare as null. The first match becomes the template, but
        // the scan goes on to find the highest ids.
        if (company.listEntry.value("activity", Json(nullptr)) == activity && !model)
            model = &company;
        profileId = qMax(profileId, company.profileId);
        userId = qMax(userId, company.userId);
    }
    if (!model)
        return;
    // Copied for the same reason as in seedBulkModeration: appending to area.companies may
    // invalidate model.
    const StandinCompany copy = *model;
    for (int i = 1; i <= companies; ++i) {
        StandinCompany company = copy;
        // New ids count on from the highest existing id plus 10000. If the highest profile id is
        // 5, the copies get 10006, 10007, and so on.
        company.profileId = ++profileId + 10000;
        company.userId = ++userId + 10000;
        const std::string name = "Navbatdagi korxona " + std::to_string(i);
        const QString path = bulkCompanyLogoPath(i);
        state.media.insert(path, StandinMedia{"image/png", bulkPattern(i)});
        company.listEntry["profile_id"] = company.profileId;
        company.listEntry["user_id"] = company.userId;
        company.listEntry["name"] = name;
        company.listEntry["image"] = path.toStdString();
        company.detail["profile_id"] = company.profileId;
        company.detail["user_id"] = company.userId;
        company.detail["organization_name"] = name;
        area.companies.append(company);
    }
}

// Only products the demo seller (phone 998901234567) already owns serve as templates.
void seedBulkData(StandinState &state, int products, int messages) {
    StandinAccount *seller = state.accountByPhone(QStringLiteral("998901234567"));
    if (!seller)
        return;
    StandinProductsState &shop = state.area<StandinProductsState>();
    // When that seller owns no products, the loop below never runs.
    QList<Json> demo; // copies: the list grows below
    for (const StandinProduct *product : shop.ownedBy(seller->id))
        demo.append(product->record);
    for (int i = 0; i < products && !demo.isEmpty(); ++i) {
        // The templates are used in turn: with 3 demo products, i = 4 clones demo[1] and is named
        // "<name> #5".
        Json record = demo.at(i % demo.size());
        record["id"] = shop.nextProductId++;
        record["name"] = record["name"].get<std::string>() + " #" + std::to_string(i + 1);
        // Quantity cycles below 1000: i = 30 gives 110.
        record["quantity"] = (i * 37) % 1000;
        shop.products.append(StandinProduct{seller->id, record});
    }

    StandinChatState &chat = state.area<StandinChatState>();
    StandinChatConversation *conversation = chat.find(QStringLiteral("12"));
    if (!conversation)
        return;
    // The demo messages are set aside and appended again after the bulk ones, so they stay last
    // and newest. The bulk messages still take higher ids from nextMessageId.
    Json recent = conversation->messages;
    conversation->messages = Json::array();
    // Messages are 300 s apart from 30 days back. 5000 messages span about 17.4 days and end about
    // 12.6 days before demoNow, older than every seeded demo message.
    const QDateTime start = state.demoNow().addDays(-30);
    for (int i = 0; i < messages; ++i) {
        // Indexes 0, 3, 6, … come from the seller, and the rest come from the customer.
        const bool fromCustomer = i % 3 != 0;
        const int senderId = fromCustomer ? conversation->customerId : seller->id;
        const QString at = standinChatTime(start.addSecs(i * 300));
        // Among the newest messages every fourth one is a photo of its own, so the open conversation
        // shows pictures.
        if (messages - i <= kBulkPhotoSpan && i % 4 == 0) {
            // Numbered from 1 like the text messages, so index 4999 is stored as bulk_5000.png.
            const QString path =
                QStringLiteral("/media/chat/bulk_") + QString::number(i + 1) + QStringLiteral(".png");
            state.media.insert(path, StandinMedia{"image/png", bulkPhoto(i)});
            chat.addMessage(*conversation, senderId, QString(), QStringLiteral("image"), path.toStdString(),
                            Json{{"name", "rasm.png"}, {"size", 40960}}, std::nullopt, at);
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
