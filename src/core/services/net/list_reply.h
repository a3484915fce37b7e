#pragma once

#include "core/services/net/api_result.h"

#include <QList>

// The shapes of a list reply: `success` true with `data` a list or, where the call accepts it, a map
// whose `results` is a list. Any other reply gives no elements.
enum class ListShape { listOrResults, listOnly };

// The elements of a list reply: a list, empty for a reply of any other shape. The list is the reply's
// own (a long list is not copied) and lives as long as the reply.
const Json &listElements(const ApiResult &result, ListShape shape = ListShape::listOrResults);
// The shape and key names of a value, never its contents, for diagnostic lines.
QString shapeOf(const Json &value);

// Every element of a list read through Record::fromJson, in order. An element that cannot be read
// throws ParseError: the list as a whole is then unreadable.
template <typename Record> QList<Record> readRecords(const Json &elements) {
    QList<Record> records;
    records.reserve(qsizetype(elements.size()));
    for (const Json &element : elements)
        records.append(Record::fromJson(element));
    return records;
}

template <typename Record>
QList<Record> readRecords(const ApiResult &result, ListShape shape = ListShape::listOrResults) {
    return readRecords<Record>(listElements(result, shape));
}
