#pragma once

#include "features/chat/data/models/message.h"

#include <QList>

// How a message taken from the service joins the open conversation's list (newest first).
namespace MessageMerge {

enum class Outcome { replacedSameId, replacedTwin, inserted };

// Whether `pending`, a message still "sending", is the optimistic copy of `incoming`: the same kind and,
// for text, the same content; for media the same metadata compared as JSON values (key order ignored).
// With `requireOwn` (a user id is known) only the user's own message can take a pending one's place.
bool isOptimisticTwin(const Message &pending, const Message &incoming, bool requireOwn);

// The index of the message with this id, or -1.
qsizetype indexOf(const QList<Message> &messages, const QString &id);

// Where a message taken from the service belongs: the index of the message with the same id, else of the
// newest optimistic twin; index -1 (outcome inserted) when there is neither.
struct Place {
    qsizetype index = -1;
    Outcome outcome = Outcome::inserted;
};
Place placeOf(const QList<Message> &messages, const Message &incoming, bool requireOwn);

// Replaces the message with the same id, else the newest optimistic twin, in place; otherwise puts the
// message in front. Never copies the list.
Outcome merge(QList<Message> &messages, Message incoming, bool requireOwn);

// JSON values equal whatever the key order of their objects.
bool sameJson(const Json &a, const Json &b);

} // namespace MessageMerge
