#pragma once

#include "core/utils/json.h"
#include "core/utils/parse_error.h"

#include <QString>
#include <optional>

// The records' shared reading rules. Every reader throws ParseError for a value it cannot accept.
namespace JsonRead {
// Throws ParseError naming the key and what was expected there.
[[noreturn]] void fail(const char *key, const char *expected);
// Throws ParseError unless the value is a JSON object.
void requireObject(const Json &json);
// The member of an object, or nullptr when it is missing or null; throws when `object` is no object.
const Json *member(const Json &object, const char *key);

// Text or absent: a string, null or missing; anything else throws ParseError.
std::optional<QString> optionalText(const Json &object, const char *key);
// Whole number or absent: a JSON integer, null or missing; 4.0 and "4" throw ParseError.
std::optional<qint64> optionalWholeNumber(const Json &object, const char *key);
// Required: a JSON string / JSON integer; missing, null or another kind throws ParseError.
QString requiredText(const Json &object, const char *key);
qint64 requiredWholeNumber(const Json &object, const char *key);
// Lenient decimal: a number or a decimal text (blanks at both ends allowed); anything that does not
// read as a plain decimal gives absent, never a failure.
std::optional<double> lenientDecimal(const Json &object, const char *key);
// Parses plain decimal text: sign, digits, optional fraction, optional exponent; no nan, inf, hex, comma.
std::optional<double> parseDecimalText(const QString &text);
// The text form of any value: strings unchanged, numbers and booleans as JSON writes them, "null",
// lists as "[a, b]" and objects as "{k: v}" (the members' own text forms).
QString textForm(const Json &value);
} // namespace JsonRead
