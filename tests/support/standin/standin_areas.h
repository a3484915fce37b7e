#pragma once

#include "core/utils/json.h"
#include "standin/standin_routes.h"
#include "standin/standin_state.h"

#include <QByteArray>
#include <QList>
#include <QString>

// How an area answers on the chat sockets of a conversation.
class StandinChatSink {
public:
    virtual ~StandinChatSink() = default;
    // Sends one text frame to every open socket of the conversation; gives how many got it.
    virtual int sendToChat(const QString &conversationId, const QByteArray &text) = 0;
    // Closes every open socket of the conversation from the service's side.
    virtual void closeChat(const QString &conversationId) = 0;
};

// One area of the stand-in marketplace: its routes, its demo data and, for the chat, what it does with
// a frame a client sends. Each area lives in a file of its own (standin_<name>.cpp) and keeps its data
// in a state struct of its own, reached through StandinState::area<T>().
struct StandinArea {
    const char *name;
    void (*registerRoutes)(StandinRoutes &routes, StandinState &state);
    void (*seed)(StandinState &state); // may be null
    // Called for every text frame a client sends on a chat socket (the frame decoded; a discarded value
    // when it is not JSON). May be null.
    void (*onChatFrame)(StandinState &state, StandinChatSink &sink, const QString &conversationId,
                        const Json &frame);
};

// Every area, in the order they register and seed (later areas may read what earlier ones seeded).
const QList<StandinArea> &standinAreas();
