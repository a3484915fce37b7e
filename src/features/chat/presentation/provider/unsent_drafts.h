#pragma once

#include "features/chat/data/models/message.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// What the open conversation's list held when a draft was kept: the ids of the service's messages in it,
// echoes included, the console's own drafts not. A message of a later history that is not among them
// may be the draft's stored copy; one that is was there before the draft.
struct HistoryMark {
    QSet<QString> heldIds;

    static HistoryMark of(const QList<Message> &messages);

    // How many messages at the front of a fresh history (newest first, in the order the service stored them)
    // that the service stored after everything the list held: those in front of the first message the
    // list held. When the history holds none of them (its first page has moved past them), whole-number
    // ids above the list's highest still tell; other ids tell nothing, and none counts. A list that held
    // nothing makes the whole history count; a message without an id never does.
    qsizetype storedAfter(const QList<Message> &history) const;
};

// The console's own drafts marked not sent, kept per conversation for the run, so that opening the
// conversation again (the only way to reconnect) shows them after its fresh history, their text there to
// copy. A draft a socket took may have been stored by the service with only its echo lost: it carries the
// mark of what the list held when it was kept, and only an own message of the same text (for media, the
// same address) that the list did not hold and the service stored after all it held settles it. Where
// nothing tells, the draft stays: listed twice is the safe side. A draft no socket took carries no mark
// and is never settled.
class UnsentDrafts {
public:
    using IsOwn = std::function<bool(const Message &)>;

    // Keeps a draft marked not sent (Message::isNotSent); anything else is ignored. A draft kept before
    // under the same id is replaced.
    void keep(const QString &conversationId, const Message &draft, std::optional<HistoryMark> mark);
    // The conversation's kept drafts that its fresh history (newest first) does not hold, newest first;
    // those it holds are forgotten. Each message of the history settles one draft at most.
    QList<Message> settle(const QString &conversationId, const QList<Message> &history, const IsOwn &isOwn);
    // A message the service sent on the conversation's socket after the drafts were kept: the id of the
    // kept draft it is the stored copy of (now forgotten), or none.
    std::optional<QString> settleByEcho(const QString &conversationId, const Message &echo,
                                        const IsOwn &isOwn);
    void clear() { m_byConversation.clear(); }

    // Whether `stored`, a message of the service, is the copy of the kept draft: the same kind and, for
    // text, the same content; for media the same address (the upload's own file_url).
    static bool isStoredCopy(const Message &kept, const Message &stored);

private:
    struct Kept {
        Message draft;
        std::optional<HistoryMark> mark; // none: no socket took it
    };
    QHash<QString, QList<Kept>> m_byConversation; // newest first
};
