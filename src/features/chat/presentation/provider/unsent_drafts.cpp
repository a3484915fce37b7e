#include "features/chat/presentation/provider/unsent_drafts.h"

#include "features/chat/data/models/chat_time.h"

#include <algorithm>

namespace {

std::optional<qlonglong> wholeId(const Message &message) {
    bool ok = false;
    const qlonglong id = message.id.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(id) : std::nullopt;
}

// The one of `stored` (not empty) whose key is the greatest, the front-most of equals; none when a
// message has no key.
template <typename Key> const Message *greatest(const QList<const Message *> &stored, const Key &keyOf) {
    const Message *best = nullptr;
    decltype(keyOf(*stored.first())) bestKey;
    for (const Message *message : stored) {
        const auto key = keyOf(*message);
        if (!key)
            return nullptr;
        if (!best || *key > *bestKey) {
            best = message;
            bestKey = key;
        }
    }
    return best;
}

// How many messages at the front of a history (newest first) the service stored after the mark. When the
// history no longer holds the mark (its first page has moved past it), whole-number ids still tell the
// order: those above the mark's. Otherwise no message counts as newer, and the draft stays listed.
qsizetype storedAfter(const QList<Message> &history, const HistoryMark &mark) {
    if (!mark.newestId)
        return history.size();
    for (qsizetype i = 0; i < history.size(); ++i) {
        if (history.at(i).id == *mark.newestId)
            return i;
    }
    bool whole = false;
    const qlonglong markId = mark.newestId->toLongLong(&whole);
    qsizetype newer = 0;
    while (whole && newer < history.size()) {
        bool ok = false;
        if (history.at(newer).id.toLongLong(&ok) <= markId || !ok)
            break;
        ++newer;
    }
    return newer;
}

} // namespace

HistoryMark HistoryMark::of(const QList<Message> &messages) {
    QList<const Message *> stored;
    for (const Message &message : messages) {
        if (!message.isOwnDraft())
            stored.append(&message);
    }
    if (stored.isEmpty())
        return {};
    const Message *newest = greatest(stored, wholeId);
    if (!newest)
        newest = greatest(stored, [](const Message &message) { return ChatTime::parse(message.createdAt); });
    return HistoryMark{(newest ? newest : stored.first())->id};
}

bool UnsentDrafts::isStoredCopy(const Message &kept, const Message &stored) {
    if (kept.messageType != stored.messageType)
        return false;
    if (kept.messageType == QLatin1String("text"))
        return kept.content.value_or(QString()) == stored.content.value_or(QString());
    return kept.fileUrl && !kept.fileUrl->isEmpty() && kept.fileUrl == stored.fileUrl;
}

void UnsentDrafts::keep(const QString &conversationId, const Message &draft,
                        std::optional<HistoryMark> mark) {
    if (!draft.isNotSent())
        return;
    QList<Kept> &kept = m_byConversation[conversationId];
    const auto same =
        std::find_if(kept.begin(), kept.end(), [&](const Kept &entry) { return entry.draft.id == draft.id; });
    if (same != kept.end()) {
        *same = Kept{draft, std::move(mark)};
        return;
    }
    // Newest first, by temporary id: the ids of one run only grow.
    const auto newer = std::find_if(kept.begin(), kept.end(), [&](const Kept &entry) {
        return entry.draft.id.toLongLong() < draft.id.toLongLong();
    });
    kept.insert(newer, Kept{draft, std::move(mark)});
}

QList<Message> UnsentDrafts::settle(const QString &conversationId, const QList<Message> &history,
                                    const IsOwn &isOwn) {
    const auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end())
        return {};
    QList<bool> taken(history.size(), false);
    QList<Kept> left;
    // Oldest draft first, paired with the oldest fitting message after its mark: the service stores in
    // the order it was sent.
    for (auto kept = it->crbegin(); kept != it->crend(); ++kept) {
        qsizetype copy = -1;
        if (kept->mark) {
            for (qsizetype i = storedAfter(history, *kept->mark) - 1; i >= 0 && copy < 0; --i) {
                const Message &stored = history.at(i);
                if (!taken.at(i) && isOwn(stored) && isStoredCopy(kept->draft, stored))
                    copy = i;
            }
        }
        if (copy >= 0)
            taken[copy] = true;
        else
            left.prepend(*kept);
    }
    QList<Message> drafts;
    for (const Kept &kept : std::as_const(left))
        drafts.append(kept.draft);
    if (left.isEmpty())
        m_byConversation.erase(it);
    else
        *it = std::move(left);
    return drafts;
}

std::optional<QString> UnsentDrafts::settleByEcho(const QString &conversationId, const Message &echo,
                                                  const IsOwn &isOwn) {
    const auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end() || !isOwn(echo))
        return std::nullopt;
    // An echo comes after everything the socket's history held, so after every mark; the oldest fitting
    // draft is the one the service stored first.
    for (qsizetype i = it->size() - 1; i >= 0; --i) {
        const Kept &kept = it->at(i);
        if (kept.mark && isStoredCopy(kept.draft, echo)) {
            const QString id = kept.draft.id;
            it->removeAt(i);
            if (it->isEmpty())
                m_byConversation.erase(it);
            return id;
        }
    }
    return std::nullopt;
}
