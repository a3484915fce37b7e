/*
 * Keeps, per conversation and newest first, the drafts of this run that were not sent, each with
 * the HistoryMark of the ids the list held at that moment. settle pairs kept drafts with own
 * stored copies in a fresh history and returns the ones still unsent. settleByEcho settles one
 * draft by a later echo and returns its id. Pairing only looks at messages stored after a draft's
 * mark.
 */
#include "features/chat/presentation/provider/unsent_drafts.h"

#include <algorithm>

HistoryMark HistoryMark::of(const QList<Message> &messages) {
    HistoryMark mark;
    for (const Message &message : messages) {
        // Own drafts and messages without an id are not counted as held.
        if (!message.isOwnDraft() && !message.id.isEmpty())
            mark.heldIds.insert(message.id);
    }
    return mark;
}

qsizetype HistoryMark::storedAfter(const QList<Message> &history) const {
    // With nothing held, the leading run of messages that have ids counts as stored after. For
    // example, ids ["9","8",""] give 2.
    if (heldIds.isEmpty()) {
        qsizetype named = 0;
        while (named < history.size() && !history.at(named).id.isEmpty())
            ++named;
        return named;
    }
    // The first held id found at index i means indices 0 to i-1 are newer. For example, held {"5"}
    // against ["7","6","5"] gives 2.
    for (qsizetype i = 0; i < history.size(); ++i) {
        if (heldIds.contains(history.at(i).id))
            return i;
    }
    // Past the first page: only whole numbers order what the list held against the history.
    std::optional<qlonglong> highest;
    for (const QString &id : heldIds) {
        bool whole = false;
        const qlonglong value = id.toLongLong(&whole);
        // One held id that is not a whole number makes ordering impossible, so nothing counts as
        // stored after.
        if (!whole)
            return 0;
        highest = std::max(highest.value_or(value), value);
    }
    qsizetype newer = 0;
    while (newer < history.size()) {
        bool whole = false;
        // This stops at the first id that is not above the highest held one, or is not a number.
        // For example, highest 5 against ["9","7","3"] gives 2.
        if (history.at(newer).id.toLongLong(&whole) <= *highest || !whole)
            break;
        ++newer;
    }
    return newer;
}

bool UnsentDrafts::isStoredCopy(const Message &kept, const Message &stored) {
    if (kept.messageType != stored.messageType)
        return false;
    // Text compares contents with a missing one read as empty. Media needs a non-empty file
    // address that is equal on both sides.
    if (kept.messageType == QLatin1String("text"))
        return kept.content.value_or(QString()) == stored.content.value_or(QString());
    return kept.fileUrl && !kept.fileUrl->isEmpty() && kept.fileUrl == stored.fileUrl;
}

void UnsentDrafts::keep(const QString &conversationId, const Message &draft,
                        std::optional<HistoryMark> mark) {
    // Only drafts marked not sent are kept.
    if (!draft.isNotSent())
        return;
    QList<Kept> &kept = m_byConversation[conversationId];
    const auto same =
        std::find_if(kept.begin(), kept.end(), [&](const Kept &entry) { return entry.draft.id == draft.id; });
    // A draft kept again replaces its entry in place, together with its new mark.
    if (same != kept.end()) {
        *same = Kept{draft, std::move(mark)};
        return;
    }
    // Newest first, by temporary id: the ids of one run only grow.
    const auto newer = std::find_if(kept.begin(), kept.end(), [&](const Kept &entry) {
        // The draft goes before the first entry with a smaller numeric id. For example, kept
        // [12,10] plus 11 gives [12,11,10].
        return entry.draft.id.toLongLong() < draft.id.toLongLong();
    });
    kept.insert(newer, Kept{draft, std::move(mark)});
}

QList<Message> UnsentDrafts::settle(const QString &conversationId, const QList<Message> &history,
                                    const IsOwn &isOwn) {
    const auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end())
        return {};
    // Marks stored messages already paired, so two equal drafts cannot claim the same copy.
    QList<bool> taken(history.size(), false);
    QList<Kept> left;
    // Oldest draft first, paired with the oldest fitting message after its mark: the service stores in
    // the order it was sent.
    for (auto kept = it->crbegin(); kept != it->crend(); ++kept) {
        qsizetype copy = -1;
        if (kept->mark) {
            // Walking down from the mark's boundary visits the oldest newer message first. A draft
            // without a mark is never settled here.
            for (qsizetype i = kept->mark->storedAfter(history) - 1; i >= 0 && copy < 0; --i) {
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
    // A conversation with nothing left loses its entry, so later lookups return at once.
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
            // Removing the last draft erases the conversation's entry, as settle does.
            it->removeAt(i);
            if (it->isEmpty())
                m_byConversation.erase(it);
            return id;
        }
    }
    return std::nullopt;
}
