/*
 * Implements the shared JSON field readers. member() looks up a key and treats a null value as
 * missing. The optional and required readers build on it and throw ParseError through fail(),
 * naming the key and the kind that was expected. Whole numbers pass one private check that rejects
 * floats and unsigned values beyond the qint64 range. Only lenientDecimal turns bad input into
 * absent rather than an error: it renders any non-number with textForm and parses that text.
 */
#include "core/utils/json_read.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Declared ahead so that the readers below can call it, although its definition comes at the end
// of the file.
qint64 wholeNumber(const Json &value, const char *key);

} // namespace

namespace JsonRead {
void fail(const char *key, const char *expected) {
    throw ParseError(std::string("\"") + key + "\": expected " + expected);
}

const Json *member(const Json &object, const char *key) {
    if (!object.is_object())
        throw ParseError("expected a JSON object");
    const auto it = object.find(key);
    // A null that is present counts as missing, so the optional readers give absent for it and the
    // required readers fail on it.
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void requireObject(const Json &json) {
    if (!json.is_object())
        throw ParseError("expected a JSON object");
}

QString textForm(const Json &value) {
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::array: {
        QString out = QStringLiteral("[");
        bool first = true;
        // Items are rendered recursively, and strings inside are not quoted: ["a", 1] gives [a,
        // 1].
        for (const auto &item : value) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += textForm(item);
        }
        return out + QStringLiteral("]");
    }
    case Json::value_t::object: {
        QString out = QStringLiteral("{");
        bool first = true;
        for (const auto &[key, item] : value.items()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += QString::fromStdString(key) + QStringLiteral(": ") + textForm(item);
        }
        return out + QStringLiteral("}");
    }
    // Numbers keep the JSON writer's own form, so the integer 4 and the float 4.0 render
    // differently.
    default: // numbers
        return QString::fromStdString(value.dump());
    }
}

std::optional<QString> optionalText(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<qint64> optionalWholeNumber(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    return wholeNumber(*value, key);
}

QString requiredText(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value || !value->is_string())
        fail(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

qint64 requiredWholeNumber(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value)
        fail(key, "a whole number");
    return wholeNumber(*value, key);
}

std::optional<double> parseDecimalText(const QString &text) {
    // Static, so the pattern is compiled only once. It needs at least one digit, so "", ".", "e5",
    // "1,5", "0x10" and "nan" all give absent, while "1.", ".5" and "-3e2" pass.
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Text that fits the pattern can still overflow a double, as "1e400" does; the result then
    // becomes absent.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> lenientDecimal(const Json &object, const char *key) {
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        const double number = value->get<double>();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    // Anything that is not a number is rendered to text first. The string " 2.5 " reads as 2.5,
    // while true, [1] and {} become absent.
    return parseDecimalText(textForm(*value));
}

} // namespace JsonRead

namespace {

qint64 wholeNumber(const Json &value, const char *key) {
    // Non-negative integers may be stored as unsigned, so this case is checked first. A value of
    // 2^63 or more fails with the "in range" message instead of wrapping round to a negative
    // number.
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            JsonRead::fail(key, "a whole number in range");
        return qint64(value.get<quint64>());
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    // Floats such as 4.0, strings and booleans end up here. Because fail never returns, no value
    // is needed after it.
    JsonRead::fail(key, "a whole number");
}

} // namespace
