#pragma once

#include "features/chat/data/models/message.h"

#include <QHash>
#include <QList>
#include <QString>

// The console's own drafts that never reached the service, kept per conversation for the run. Opening a
// conversation again (the only way to reconnect) loads a fresh history, which never held them: they are
// shown after it, still marked not sent, their text there to copy.
class UnsentDrafts {
public:
    // Keeps a draft marked not sent (Message::isNotSent); anything else is ignored. A draft kept before
    // under the same id is replaced.
    void keep(const QString &conversationId, const Message &draft);
    // The conversation's kept drafts, newest first.
    QList<Message> of(const QString &conversationId) const { return m_byConversation.value(conversationId); }
    void clear() { m_byConversation.clear(); }

private:
    QHash<QString, QList<Message>> m_byConversation; // newest first
};
