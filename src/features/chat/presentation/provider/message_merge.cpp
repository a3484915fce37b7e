/*
 * Puts a message from the service into the open conversation's newest-first list. placeOf finds
 * its slot in one pass, and merge writes it there or prepends it. isOptimisticTwin and sameJson
 * decide when a pending copy stands for it.
 */
#include "features/chat/presentation/provider/message_merge.h"

namespace MessageMerge {

// Objects match when they hold the same keys with matching values, found by lookup so the order
// does not count. Arrays match element by element in order. Any other value uses ==.
bool sameJson(const Json &a, const Json &b) {
    if (a.is_object() && b.is_object()) {
        // Equal sizes, together with every key of `a` being found in `b`, mean the two key sets
        // are the same.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !sameJson(it.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!sameJson(a[i], b[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

bool isOptimisticTwin(const Message &pending, const Message &incoming, bool requireOwn) {
    if (!pending.isPending() || pending.messageType != incoming.messageType)
        return false;
    if (requireOwn && !incoming.isMe)
        return false;
    if (pending.messageType == QLatin1String("text"))
        return pending.content == incoming.content;
    // Media with metadata never pairs with media without it, while two without any pair on kind
    // alone.
    if (bool(pending.fileMeta) != bool(incoming.fileMeta))
        return false;
    return !pending.fileMeta || sameJson(*pending.fileMeta, *incoming.fileMeta);
}

qsizetype indexOf(const QList<Message> &messages, const QString &id) {
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages.at(i).id == id)
            return i;
    }
    return -1;
}

Place placeOf(const QList<Message> &messages, const Message &incoming, bool requireOwn) {
    // One pass: the same id anywhere wins; else the first twin from the front (index 0 is the newest).
    // Only a "sending" message (seven letters) can be a twin: the others skip the full test.
    Place twin;
    const qsizetype count = messages.size();
    const Message *data = messages.constData();
    for (qsizetype i = 0; i < count; ++i) {
        const Message &message = data[i];
        if (message.id == incoming.id)
            return Place{i, Outcome::replacedSameId};
        if (twin.index < 0 && message.status.size() == 7 && isOptimisticTwin(message, incoming, requireOwn))
            twin = Place{i, Outcome::replacedTwin};
    }
    return twin;
}

Outcome merge(QList<Message> &messages, Message incoming, bool requireOwn) {
    const Place place = placeOf(messages, incoming, requireOwn);
    // Replacing in place keeps the message's position. A message with neither the same id nor a
    // twin goes in front, as the newest.
    if (place.index >= 0)
        messages[place.index] = std::move(incoming);
    else
        messages.prepend(std::move(incoming));
    return place.outcome;
}

} // namespace MessageMerge
