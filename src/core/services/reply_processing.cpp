#include "core/services/reply_processing.h"
#include "core/utils/json_read.h"

#include <QStringList>
#include <exception>

ReplyBody ReplyBody::fromRaw(const QByteArray &contentType, const QByteArray &raw) {
    ReplyBody body;
    const QByteArray type = contentType.toLower();
    const bool json = type.startsWith("application/json") || type.contains("+json");
    if (json && !raw.trimmed().isEmpty()) {
        Json parsed = Json::parse(raw.constBegin(), raw.constEnd(), nullptr, false);
        if (!parsed.is_discarded()) {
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

ProcessedReply processReply(int status, const ReplyBody &body) {
    try {
        Json value;
        if (body.isText) {
            if (body.text.isEmpty())
                return {ApiResult::failure(QStringLiteral("Bo'sh javob")), false};
            if (body.text.trimmed().startsWith(u'<')) {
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
            value = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
            if (value.is_discarded())
                return {ApiResult::failure(QStringLiteral("Server xatosi (JSON emas): ") +
                                           QString::number(status)),
                        false};
        } else {
            value = body.decoded;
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
