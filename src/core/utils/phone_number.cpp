#include "core/utils/phone_number.h"

namespace PhoneNumber {

QString digitsOf(const QString &text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

bool isNational(const QString &text) {
    return digitsOf(text).size() == 9;
}

QString withCountryCode(const QString &text) {
    return QStringLiteral("998") + digitsOf(text);
}

bool isFull(const QString &text) {
    const QString digits = digitsOf(text);
    return digits.size() == 12 && digits.startsWith(QLatin1String("998"));
}

std::optional<QString> normalize(const QString &text) {
    const QString digits = digitsOf(text);
    if (digits.size() == 9)
        return QStringLiteral("998") + digits;
    if (digits.size() == 12 && digits.startsWith(QLatin1String("998")))
        return digits;
    return std::nullopt;
}

} // namespace PhoneNumber
