/*
 * Turns one decoded socket frame into an InboundFrame by dispatching on its text `type` to a
 * reader for that kind. Each reader sets `kind` only once its members are read, so a frame it
 * gives up on early stays `other`. A member of the wrong kind is reported through JsonRead::fail,
 * and InboundFrame::read then returns nothing.
 */
#include "features/chat/presentation/provider/inbound_frame.h"

#include "core/utils/json_read.h"

namespace {

QString fromStd(const std::string &text) {
    return QString::fromStdString(text);
}

// A message id as a frame carries it: text, or a whole number in its decimal form.
std::optional<QString> frameId(const Json &value) {
    if (value.is_string())
        return fromStd(value.get<std::string>());
    // Whole numbers, signed or unsigned, keep their decimal text, so 42 reads as "42". A fraction
    // such as 1.5, a boolean or null gives none.
    if (value.is_number_integer())
        return fromStd(value.dump());
    return std::nullopt;
}

// The `data` object of a frame; an empty object when it is missing; ParseError for any other kind.
Json frameData(const Json &frame) {
    const auto it = frame.find("data");
    // A null `data` counts as missing, so a typing frame with `"data": null` reads as not typing
    // instead of failing.
    if (it == frame.end() || it->is_null())
        return Json::object();
    if (!it->is_object())
        JsonRead::fail("data", "an object");
    return *it;
}

void readTyping(const Json &frame, InboundFrame &in) {
    in.sender = JsonRead::optionalWholeNumber(frame, "sender_id");
    const Json data = frameData(frame);
    // When `is_typing` is absent, `isTyping` keeps its default of false, which ends the peer's
    // mark.
    if (const Json *flag = JsonRead::member(data, "is_typing")) {
        if (!flag->is_boolean())
            JsonRead::fail("is_typing", "a boolean");
        in.isTyping = flag->get<bool>();
    }
    in.kind = InboundFrame::Kind::typing;
}

void readRead(const Json &frame, InboundFrame &in) {
    const Json data = frameData(frame);
    const Json *ids = JsonRead::member(data, "message_ids");
    // A present non-list fails, but an absent list still makes the frame `read`, with no ids.
    if (ids && !ids->is_array())
        JsonRead::fail("message_ids", "a list");
    if (ids) {
        for (const Json &value : *ids) {
            if (const std::optional<QString> id = frameId(value))
                in.messageIds.append(*id);
        }
    }
    in.kind = InboundFrame::Kind::read;
}

void readStatus(const Json &frame, InboundFrame &in) {
    const Json data = frameData(frame);
    const Json *idValue = JsonRead::member(data, "message_id");
    const Json *statusValue = JsonRead::member(data, "status");
    // Presence is checked before the status type, so a frame with only `message_id` is `other` and
    // not an error.
    if (!idValue || !statusValue)
        return;
    if (!statusValue->is_string())
        JsonRead::fail("status", "a text");
    const std::optional<QString> id = frameId(*idValue);
    // Unlike a status that is not text, an unusable id such as true quietly leaves the frame
    // `other`.
    if (!id)
        return;
    in.messageId = *id;
    in.status = fromStd(statusValue->get<std::string>());
    in.kind = InboundFrame::Kind::status;
}

} // namespace

InboundFrame InboundFrame::read(const Json &frame) {
    InboundFrame in;
    if (!frame.is_object())
        return in;
    const auto typeIt = frame.find("type");
    if (typeIt == frame.end() || !typeIt->is_string())
        return in;
    const std::string type = typeIt->get<std::string>();
    if (type == "new_message") {
        // This does not go through frameData: a missing or non-object `data` gives `other` instead
        // of failing.
        const auto data = frame.find("data");
        if (data == frame.end() || !data->is_object())
            return in;
        in.message = Message::fromJson(*data);
        in.kind = Kind::newMessage;
    } else if (type == "typing") {
        readTyping(frame, in);
    } else if (type == "messages_read" || type == "message_read") {
        readRead(frame, in);
    } else if (type == "message_status") {
        readStatus(frame, in);
    }
    return in;
}
