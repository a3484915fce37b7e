#pragma once

#include "features/chat/data/models/message.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Where the open conversation's list stood when a draft was kept: the id of the newest message the
// service had stored of those the list held, echoes included; none when it held none.
struct HistoryMark {
    std::optional<QString> newestId;

    // The mark of the list as it stands (newest first). The list is in the order things arrived, not the
    // order the service stored them: an own copy whose echo came after a peer's message sits behind it
    // although it was stored later. So the newest is the highest whole-number id; when the ids are not
    // all whole numbers, the latest stored time; failing that, the message in front.
    static HistoryMark of(const QList<Message> &messages);
};

// The console's own drafts marked not sent, kept per conversation for the run, so that opening the
// conversation again (the only way to reconnect) shows them after its fresh history, their text there to
// copy. A draft a socket took may have been stored by the service with only its echo lost: it carries the
// mark of when it was kept, and only an own message stored after that mark settles it (for media, one
// with the same address). A draft no socket took carries no mark and is never settled.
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
