#include "core/utils/validators.h"

#include "core/utils/phone_number.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

std::optional<double> Validators::parseDecimal(const QString &text) {
    // ASCII digits only ([0-9], not \d, which takes any script's digits); no hexadecimal, no NaN or
    // Infinity words, no comma as decimal separator.
    static const QRegularExpression decimal(
        QStringLiteral(R"(\A[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\z)"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (ok)
        return value;
    // Out of range: an exponent too large reads as infinity, one too small as zero.
    if (std::isinf(value))
        return value;
    const bool negative = trimmed.startsWith(u'-');
    const qsizetype e = trimmed.indexOf(QRegularExpression(QStringLiteral("[eE]")));
    const bool tinyExponent = e >= 0 && trimmed.mid(e + 1).startsWith(u'-');
    if (tinyExponent)
        return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
}

Validator Validators::required(const QString &message) {
    return [message](const std::optional<QString> &value) -> std::optional<QString> {
        if (!value || value->trimmed().isEmpty())
            return message;
        return std::nullopt;
    };
}

Validator Validators::price(const QString &message) {
    return [message](const std::optional<QString> &value) -> std::optional<QString> {
        if (!value || value->isEmpty())
            return message;
        const std::optional<double> number = parseDecimal(*value);
        if (!number || !(*number > 0))
            return message;
        return std::nullopt;
    };
}

Validator Validators::positiveNumber(const QString &message) {
    return [message](const std::optional<QString> &value) -> std::optional<QString> {
        if (!value || value->isEmpty())
            return std::nullopt;
        const std::optional<double> number = parseDecimal(*value);
        if (!number || !(*number > 0))
            return message;
        return std::nullopt;
    };
}

Validator Validators::phone(const QString &message) {
    return [message](const std::optional<QString> &value) -> std::optional<QString> {
        if (!value || value->isEmpty())
            return message;
        if (!PhoneNumber::isFull(*value))
            return message;
        return std::nullopt;
    };
}

Validator Validators::compose(const QList<Validator> &validators) {
    return [validators](const std::optional<QString> &value) -> std::optional<QString> {
        for (const Validator &validator : validators) {
            if (!validator)
                continue;
            if (std::optional<QString> error = validator(value))
                return error;
        }
        return std::nullopt;
    };
}
