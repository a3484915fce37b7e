#include "core/services/net/reply_processing.h"
#include "core/utils/json_read.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <QThreadPool>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Builds the decoded value as the parser reports it, in one pass. An object's members are gathered in a
// staging list of their depth (reused from object to object) and moved into the ordered object once it
// ends, exactly sized; the ordered object's own insert would look at every earlier key, which makes a
// large object quadratic. A repeated key keeps its first place and takes the later value, as the
// library's own reader does: a small object finds repeats by a scan, a large one through a hash table.
class OrderedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit OrderedBuilder(Json &root)
        : m_root(root) {}

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return place(Json(value)); }
    bool number_float(number_float_t value, const string_t &) { return place(Json(value)); }
    bool string(string_t &value) { return place(Json(std::move(value))); }
    bool binary(binary_t &value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() {
        finishObject();
        m_stack.pop_back();
        return true;
    }
    bool end_array() {
        m_stack.pop_back();
        return true;
    }

    bool key(string_t &name) {
        auto &members = m_staging[m_stack.size() - 1];
        members.emplace_back(std::move(name), Json());
        m_member = &members.back().second;
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    static constexpr std::size_t kScanLimit = 16;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    using Member = std::pair<std::string, Json>;
    using OrderedMembers = std::vector<std::pair<const std::string, Json>>;

    struct Frame {
        Json *value;
        bool isObject;
    };

    // Puts a finished value where the parser is: the root, the next item of an array or the member whose
    // key came last.
    bool place(Json &&value) {
        slotFor(std::move(value));
        return true;
    }

    Json *slotFor(Json &&value) {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        const Frame &frame = m_stack.back();
        if (!frame.isObject) {
            auto &items = *frame.value->get_ptr<Json::array_t *>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *m_member = std::move(value);
        return m_member;
    }

    bool open(bool isObject) {
        if (m_stack.size() >= std::size_t(JsonDecode::kMaxJsonDepth))
            return false;
        Json *slot = slotFor(isObject ? Json(Json::value_t::object) : Json(Json::value_t::array));
        m_stack.push_back(Frame{slot, isObject});
        if (isObject) {
            if (m_staging.size() < m_stack.size())
                m_staging.resize(m_stack.size());
            m_staging[m_stack.size() - 1].clear();
        }
        return true;
    }

    // Marks every repeated key of the staging list and gives its value to the first occurrence.
    void foldRepeats(std::vector<Member> &members) {
        const std::size_t n = members.size();
        m_dropped.assign(n, 0);
        bool any = false;
        auto fold = [&](std::size_t first, std::size_t later) {
            members[first].second = std::move(members[later].second);
            m_dropped[later] = 1;
            any = true;
        };
        if (n <= kScanLimit) {
            for (std::size_t i = 1; i < n; ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    if (!m_dropped[j] && members[j].first == members[i].first) {
                        fold(j, i);
                        break;
                    }
                }
            }
        } else {
            std::size_t capacity = 1;
            while (capacity < n * 2)
                capacity <<= 1;
            m_table.assign(capacity, kEmpty);
            const std::size_t mask = capacity - 1;
            const std::hash<std::string_view> hash;
            for (std::size_t i = 0; i < n; ++i) {
                std::size_t at = hash(members[i].first) & mask;
                while (true) {
                    const std::uint32_t held = m_table[at];
                    if (held == kEmpty) {
                        m_table[at] = std::uint32_t(i);
                        break;
                    }
                    if (members[held].first == members[i].first) {
                        fold(held, i);
                        break;
                    }
                    at = (at + 1) & mask;
                }
            }
        }
        if (!any)
            m_dropped.clear();
    }

    void finishObject() {
        auto &members = m_staging[m_stack.size() - 1];
        if (members.size() > 1)
            foldRepeats(members);
        else
            m_dropped.clear();
        auto &target = static_cast<OrderedMembers &>(*m_stack.back().value->get_ptr<Json::object_t *>());
        target.reserve(members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (m_dropped.empty() || !m_dropped[i])
                target.emplace_back(std::move(members[i].first), std::move(members[i].second));
        }
        members.clear();
    }

    Json &m_root;
    std::vector<Frame> m_stack;
    std::vector<std::vector<Member>> m_staging; // by depth
    std::vector<std::uint32_t> m_table;
    std::vector<char> m_dropped;
    Json *m_member = nullptr;
};

// Whether the body holds nothing but the blanks QByteArray::trimmed removes (space, tab, line feed,
// vertical tab, form feed, return), without making a trimmed copy of it.
bool isBlankBody(const QByteArray &raw) {
    return std::all_of(raw.cbegin(), raw.cend(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// The first character after the leading white space (as QString::trimmed counts it), or 0 when there
// is none; the text is not copied.
char16_t firstNonBlank(const QString &text) {
    for (const QChar c : text) {
        if (!c.isSpace())
            return c.unicode();
    }
    return 0;
}

} // namespace

bool JsonDecode::decode(const char *begin, const char *end, Json &out) {
    OrderedBuilder builder(out);
    const bool ok = Json::sax_parse(begin, end, &builder);
    if (!ok)
        out = Json(); // a half-built value is released here, without recursion
    return ok;
}

ReplyBody ReplyBody::fromRaw(const QByteArray &contentType, const QByteArray &raw) {
    ReplyBody body;
    const QByteArray type = contentType.toLower();
    const bool json = type.startsWith("application/json") || type.contains("+json");
    if (json && !isBlankBody(raw)) {
        Json parsed;
        if (JsonDecode::decode(raw.constBegin(), raw.constEnd(), parsed)) {
            // A decoded JSON text is a text body like any other.
            if (parsed.is_string()) {
                body.text = QString::fromStdString(parsed.get<std::string>());
                return body;
            }
            body.isText = false;
            body.decoded = std::move(parsed);
            return body;
        }
    }
    body.text = QString::fromUtf8(raw);
    return body;
}

ProcessedReply processReply(int status, ReplyBody body) {
    try {
        Json value;
        if (body.isText) {
            if (body.text.isEmpty())
                return {ApiResult::failure(QStringLiteral("Bo'sh javob")), false};
            if (firstNonBlank(body.text) == u'<') {
                if (status == 404) {
                    ApiResult r = ApiResult::failure(QStringLiteral("Sessiya tugadi. Iltimos qayta kiring."));
                    r.statusCode = 401;
                    return {r, true};
                }
                return {
                    ApiResult::failure(QStringLiteral("Server xatosi (HTML): ") + QString::number(status)),
                    false};
            }
            const QByteArray utf8 = body.text.toUtf8();
            if (!JsonDecode::decode(utf8.constBegin(), utf8.constEnd(), value))
                return {ApiResult::failure(QStringLiteral("Server xatosi (JSON emas): ") +
                                           QString::number(status)),
                        false};
        } else {
            value = std::move(body.decoded);
        }

        if (status >= 200 && status <= 299)
            return {ApiResult::ok(std::move(value)), false};

        if (value.is_object()) {
            QStringList lines;
            for (const auto &[key, item] : value.items())
                lines.append(QString::fromStdString(key) + QStringLiteral(": ") + JsonRead::textForm(item));
            return {ApiResult::failure(lines.join(u'\n')), false};
        }
        return {ApiResult::failure(QStringLiteral("Xatolik: ") + JsonRead::textForm(value)), false};
    } catch (const std::exception &e) {
        return {ApiResult::failure(QStringLiteral("Parsing xatosi: ") + QString::fromUtf8(e.what())), false};
    }
}

ProcessedReply processRawReply(int status, const QByteArray &contentType, const QByteArray &body) {
    try {
        return processReply(status, ReplyBody::fromRaw(contentType, body));
    } catch (const std::exception &e) {
        return {ApiResult::failure(QStringLiteral("Parsing xatosi: ") + QString::fromUtf8(e.what())), false};
    }
}

QCoro::Task<ProcessedReply> processRawReplyAsync(int status, QByteArray contentType, QByteArray body) {
    if (body.size() <= kWorkerDecodeBytes)
        co_return processRawReply(status, contentType, body);
    // The worker gets its own copies of the inputs and leaves its result in a slot of its own; the slot
    // is read here once the worker has finished. Nothing else is shared. (The future carries no value:
    // awaiting a future of a value would copy the whole decoded reply on this thread.)
    auto slot = std::make_shared<std::optional<ProcessedReply>>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, slot, status, contentType, body] {
        *slot = processRawReply(status, contentType, body);
        promise->finish();
    });
    co_await done;
    co_return std::move(**slot);
}
