#pragma once

#include <QString>
#include <optional>

// The one reading of a typed phone number. The account pages take nine national digits behind a fixed
// "+998" and send "998" followed by them; forms that take a whole number want twelve digits beginning 998.
namespace PhoneNumber {
// The digits 0 to 9 of a text, every other character dropped.
QString digitsOf(const QString &text);
// Nine national digits, once every other character is dropped.
bool isNational(const QString &text);
// "998" followed by the typed text's digits.
QString withCountryCode(const QString &text);
// Twelve digits beginning 998, once every other character is dropped.
bool isFull(const QString &text);
// Nine digits give "998" and the digits, twelve beginning 998 stay; anything else gives nothing.
std::optional<QString> normalize(const QString &text);
} // namespace PhoneNumber
