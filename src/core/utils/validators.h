#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A form field's check: the error text to show, or nothing when the text is valid. The text is absent
// when the field has none.
using Validator = std::function<std::optional<QString>(const std::optional<QString> &)>;

// Factories of field validators; each takes the error text that its validator gives.
class Validators {
public:
    // Fails an absent text and one that is blank once white space is removed at both ends.
    static Validator required(const QString &message);
    // Fails an absent or empty text, a text that is no decimal number, and a number of zero or below.
    static Validator price(const QString &message);
    // Like price, but the absent or empty text passes.
    static Validator positiveNumber(const QString &message);
    // Fails an absent or empty text, and one whose ASCII digits are not exactly 12 beginning with 998.
    static Validator phone(const QString &message);
    // Runs the validators in order on the same text and gives the first error text.
    static Validator compose(const QList<Validator> &validators);

    // Reads a decimal number the way a floating-point literal is written: optional sign, ASCII digits
    // with an optional decimal point and exponent, blanks at both ends ignored. Nothing when it is not one.
    static std::optional<double> parseDecimal(const QString &text);
};
