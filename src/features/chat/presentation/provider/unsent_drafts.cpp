#include "features/chat/presentation/provider/unsent_drafts.h"

#include <algorithm>

void UnsentDrafts::keep(const QString &conversationId, const Message &draft) {
    if (!draft.isNotSent())
        return;
    QList<Message> &kept = m_byConversation[conversationId];
    const auto same = std::find_if(kept.begin(), kept.end(),
                                   [&](const Message &message) { return message.id == draft.id; });
    if (same != kept.end()) {
        *same = draft;
        return;
    }
    // Newest first, by temporary id: the ids of one run only grow.
    const auto newer = std::find_if(kept.begin(), kept.end(), [&](const Message &message) {
        return message.id.toLongLong() < draft.id.toLongLong();
    });
    kept.insert(newer, draft);
}
