#include "standin/standin_forms.h"

#include "standin/standin_state.h"

// Booleans, null, arrays and objects give nothing, so readFields treats them as missing. A number
// such as 12 is read as the text "12".
std::optional<QString> textMember(const Json &body, const char *key) {
    if (!body.is_object() || !body.contains(key))
        return std::nullopt;
    const Json &value = body[key];
    if (value.is_string())
        return fromStd(value.get<std::string>());
    if (value.is_number())
        return fromStd(value.dump());
    return std::nullopt;
}

void addError(Json &errors, const QString &field, const QString &text) {
    const std::string key = toStd(field);
    if (!errors.contains(key))
        errors[key] = Json::array();
    errors[key].push_back(toStd(text));
}

// Every key is checked, so one call reports all missing fields together. A value of only spaces
// counts as missing, but a value that is kept is stored untrimmed.
QHash<QString, QString> readFields(const Json &body, std::initializer_list<const char *> keys, Json &errors) {
    QHash<QString, QString> fields;
    for (const char *key : keys) {
        const std::optional<QString> value = textMember(body, key);
        if (!value || value->trimmed().isEmpty())
            addError(errors, QString::fromLatin1(key), QString::fromUtf8(kStandinRequired));
        else
            fields.insert(QString::fromLatin1(key), *value);
    }
    return fields;
}

std::optional<ScriptedReply> requireJsonObject(const StandinRequest &request, Json &body) {
    body = request.json();
    if (!body.is_object())
        return ScriptedReply::detail(QStringLiteral("JSON parse error."), 400);
    return std::nullopt;
}

std::optional<ScriptedReply> requireMultipart(const StandinRequest &request) {
    const QByteArray contentType = request.header("content-type");
    if (contentType.toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    return ScriptedReply::detail(QStringLiteral("Unsupported media type \"") +
                                     QString::fromLatin1(contentType) + QStringLiteral("\" in request."),
                                 415);
}

std::optional<qint64> wholeNumberField(const StandinRequest &request, const QString &field, Json &errors) {
    const std::optional<QString> text = request.field(field);
    if (!text)
        return std::nullopt;
    const std::optional<qint64> value = parseWholeNumber(*text);
    if (!value)
        addError(errors, field, QStringLiteral("Butun son kiriting."));
    return value;
}
