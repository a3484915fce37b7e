/*
 * Picks the element list out of a service reply and describes values for diagnostic lines.
 */
#include "core/services/net/list_reply.h"

#include <QStringList>

const Json &listElements(const ApiResult &result, ListShape shape) {
    // A lasting empty array, so every non-list reply can still get a reference back.
    static const Json empty = Json::array();
    if (result.success) {
        if (result.data.is_array())
            return result.data;
        // Example: {"results": [1, 2]} gives [1, 2] under listOrResults, but the empty list under
        // listOnly.
        if (shape == ListShape::listOrResults && result.data.is_object()) {
            const auto it = result.data.find("results");
            if (it != result.data.end() && it->is_array())
                return *it;
        }
    }
    return empty;
}

QString shapeOf(const Json &value) {
    if (value.is_object()) {
        QStringList keys;
        for (auto it = value.begin(); it != value.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        return QStringLiteral("{") + keys.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    if (value.is_array())
        return QStringLiteral("[") + QString::number(value.size()) + QStringLiteral(" items]");
    // Scalars give only the library's type name, such as "string", never the value.
    return QString::fromLatin1(value.type_name());
}
