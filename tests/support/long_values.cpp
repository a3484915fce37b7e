#include "long_values.h"

#include "standin_chat.h"
#include "standin_companies.h"
#include "standin_products.h"
#include "standin_reply.h"
#include "standin_state.h"

#include <QHash>

namespace LongValues {

// The result is 200 characters whenever the tag is shorter than that. The pattern is repeated
// until the word reaches at least 200 characters, then cut to leave room for the tag, which ends
// it. For example, tag "R3" gives 198 pattern characters followed by "R3", and distinct tags keep
// the words apart.
QString unbroken(const QString &tag) {
    static const QString pattern = QStringLiteral("ZarafshonWholesaleTradeExport_");
    QString word;
    while (word.size() < 200)
        word += pattern;
    word.truncate(200 - tag.size());
    return word + tag;
}

QString time() {
    return QStringLiteral("2026-03-18T14:30:00.123456+05:00");
}

QString email() {
    return QStringLiteral("aziz.rustamovich.karimov.director.general.of.wholesale.export@"
                          "zarafshon-agro-international-trading-company.uz");
}

QString digits() {
    return QString(200, u'9');
}

} // namespace LongValues

namespace {

using Renames = QHash<QString, QString>;

// Each entry's "name" gets a long word of its own (the lists' names stay apart); the old names are
// noted so the records that repeat them (companies, products) follow.
void renameList(Json &list, const QString &kind, Renames &renames) {
    if (!list.is_array())
        return;
    // Only renamed entries are counted, so the tags run kind1, kind2 and so on, with no gaps where
    // entries were skipped. Two entries with the same old name leave the map pointing at the later
    // new word, and so does a name repeated in a later list.
    int index = 0;
    for (Json &entry : list) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
            continue;
        const QString old = fromStd(entry["name"].get<std::string>());
        const QString fresh = LongValues::unbroken(kind + QString::number(++index));
        renames.insert(old, fresh);
        entry["name"] = toStd(fresh);
    }
}

// Every text in `value` that is a renamed name takes its new form.
void followRenames(Json &value, const Renames &renames) {
    // Only a whole string that equals an old name is replaced; a name inside a longer text stays.
    // Arrays and objects are followed down to every leaf.
    if (value.is_string()) {
        const auto it = renames.constFind(fromStd(value.get<std::string>()));
        if (it != renames.constEnd())
            value = toStd(*it);
    } else if (value.is_structured()) {
        for (Json &child : value)
            followRenames(child, renames);
    }
}

void setText(Json &object, const char *key, const QString &text) {
    if (object.is_object())
        object[key] = toStd(text);
}

// Unlike setText, this writes only a key that is already present as text or null. A field the
// record keeps as a number, or leaves out, stays as it is.
void setIfText(Json &object, const char *key, const QString &text) {
    if (object.is_object() && object.contains(key) && (object[key].is_string() || object[key].is_null()))
        object[key] = toStd(text);
}

void fillProfile(Json &profile) {
    setText(profile, "organization_name", LongValues::unbroken());
    setText(profile, "legal_address", LongValues::unbroken());
    setText(profile, "INN", LongValues::unbroken());
    setText(profile, "MFO", LongValues::unbroken());
    setText(profile, "P_C", LongValues::unbroken());
    setText(profile, "contact_phone", LongValues::email());
    setText(profile, "director_name", LongValues::unbroken());
    setText(profile, "founding_year", LongValues::time());
    setText(profile, "updated_at", LongValues::time());
}

void fillCompany(StandinCompany &company) {
    Json &entry = company.listEntry;
    setText(entry, "name", LongValues::unbroken());
    setIfText(entry, "phone", LongValues::email());
    setIfText(entry, "joined_date", LongValues::time());
    // Only a district already held as text is replaced; a null district stays null, where
    // setIfText would fill it.
    if (entry.is_object() && entry.value("district", Json()).is_string())
        setText(entry, "district", LongValues::unbroken());
    Json &detail = company.detail;
    setText(detail, "organization_name", LongValues::unbroken());
    setText(detail, "description", LongValues::unbroken());
    setText(detail, "address", LongValues::unbroken());
    setText(detail, "phone", LongValues::email());
    setText(detail, "director", LongValues::unbroken());
    setText(detail, "founding_year", LongValues::time());
    setText(detail, "joined_date", LongValues::time());
    setIfText(detail, "district", LongValues::unbroken());
}

void fillProduct(Json &record) {
    setText(record, "name", LongValues::unbroken());
    setText(record, "price", LongValues::digits());
    setText(record, "description", LongValues::unbroken());
    setText(record, "seller_phone", LongValues::email());
    setText(record, "status_text", LongValues::unbroken());
    setText(record, "created_at", LongValues::time());
}

} // namespace

void fillWithLongValues(StandinState &state) {
    Renames renames;
    renameList(state.regions, QStringLiteral("R"), renames);
    renameList(state.districts, QStringLiteral("D"), renames);
    renameList(state.categories, QStringLiteral("C"), renames);
    renameList(state.activities, QStringLiteral("A"), renames);
    auto &products = state.area<StandinProductsState>();
    renameList(products.categories, QStringLiteral("P"), renames);

    // An account whose profile is not an object keeps everything, its phone included.
    for (auto &[id, account] : state.accounts) {
        if (!account.profile.is_object())
            continue;
        followRenames(account.profile, renames);
        fillProfile(account.profile);
        // The pending queue names a seller by the account's phone; the demo accounts keep theirs.
        if (account.role == QLatin1String("seller") && account.phone != QLatin1String("998901234567"))
            account.phone = LongValues::email();
    }
    for (StandinCompany &company : state.area<StandinCompaniesState>().companies) {
        followRenames(company.listEntry, renames);
        followRenames(company.detail, renames);
        fillCompany(company);
    }
    for (StandinProduct &product : products.products) {
        followRenames(product.record, renames);
        fillProduct(product.record);
    }
    for (StandinChatConversation &conversation : state.area<StandinChatState>().conversations) {
        conversation.customerName = LongValues::unbroken();
        for (Json &message : conversation.messages) {
            // Only text messages get long content, and other message types keep theirs. Every
            // message gets the long time, and a quoted text message is lengthened too.
            if (message.value("message_type", std::string()) == "text")
                setText(message, "content", LongValues::unbroken());
            setText(message, "created_at", LongValues::time());
            Json &quoted = message["reply_to"];
            if (quoted.is_object() && quoted.value("message_type", std::string()) == "text")
                setText(quoted, "content", LongValues::unbroken());
        }
    }
}
