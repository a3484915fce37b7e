#pragma once

#include "features/chat/data/models/message.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The console's own drafts that were not confirmed by the service, kept per conversation for the run: those
// no socket took, and those a socket took but lost before their echo (it ended, or the user left the
// conversation). Opening a conversation again (the only way to reconnect) loads a fresh history: the drafts
// it does not hold are shown after it, still marked not sent, their text there to copy.
class UnsentDrafts {
public:
    // Keeps a draft marked not sent (Message::isNotSent); anything else is ignored. A draft kept before
    // under the same id is replaced.
    void keep(const QString &conversationId, const Message &draft);
    // The conversation's kept drafts, newest first.
    QList<Message> of(const QString &conversationId) const { return m_byConversation.value(conversationId); }
    // The conversation's kept drafts that its fresh history does not hold, newest first. Those it holds
    // were stored by the service, only their echo was lost: they are forgotten. The twin rule of the merge
    // decides (MessageMerge::isKeptTwin), each message of the history standing for one draft at most; with
    // a user id known only the user's own messages count.
    QList<Message> settle(const QString &conversationId, const QList<Message> &history,
                          const std::optional<QString> &userId);
    void clear() { m_byConversation.clear(); }

private:
    QHash<QString, QList<Message>> m_byConversation; // newest first
};
