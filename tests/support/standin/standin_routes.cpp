/*
 * Matches request paths against the patterns registered with add, trying routes in registration
 * order so the first match wins. Pattern and path are both split at '/' with empty segments kept.
 * A leading slash therefore gives an empty first segment, and a trailing slash must appear in
 * both. The server calls match to find a handler and knowsPath to tell a wrong method from an
 * unknown path.
 */
#include "standin/standin_routes.h"

namespace {

QStringList splitPath(const QString &path) {
    return path.split(QLatin1Char('/'));
}

bool isPlaceholder(const QString &segment) {
    return segment.startsWith(QLatin1Char('<')) && segment.endsWith(QLatin1Char('>'));
}

} // namespace

void StandinRoutes::add(const QByteArray &method, const QString &pattern, Handler handler) {
    Route route;
    // Methods are upper-cased here and in match, so "get" and "GET" name the same route.
    route.method = method.toUpper();
    route.segments = splitPath(pattern);
    if (!route.segments.isEmpty() && route.segments.last() == QLatin1String("<*>")) {
        route.segments.removeLast();
        route.matchesRest = true;
    }
    route.handler = std::move(handler);
    m_routes.append(std::move(route));
}

bool StandinRoutes::matches(const Route &route, const QString &path, QStringList *args) {
    const QStringList segments = splitPath(path);
    // A rest pattern needs at least one segment beyond its own. Pattern /files/<*> is ["", files],
    // so /files fails, /files/x/y captures x/y, and /files/ captures an empty rest.
    if (route.matchesRest ? segments.size() <= route.segments.size()
                          : segments.size() != route.segments.size())
        return false;
    QStringList captured;
    for (qsizetype i = 0; i < route.segments.size(); ++i) {
        const QString &expected = route.segments.at(i);
        if (isPlaceholder(expected)) {
            // A placeholder never matches an empty segment, so /a//b does not match /a/<id>/b.
            if (segments.at(i).isEmpty())
                return false;
            captured.append(segments.at(i));
        } else if (expected != segments.at(i)) {
            return false;
        }
    }
    if (route.matchesRest)
        captured.append(segments.mid(route.segments.size()).join(QLatin1Char('/')));
    // args is written only on a full match, so a failed candidate route leaves it untouched.
    if (args)
        *args = captured;
    return true;
}

const StandinRoutes::Handler *StandinRoutes::match(const QByteArray &method, const QString &path,
                                                   QStringList *args) const {
    const QByteArray wanted = method.toUpper();
    for (const Route &route : m_routes) {
        if (route.method == wanted && matches(route, path, args))
            return &route.handler;
    }
    return nullptr;
}

bool StandinRoutes::knowsPath(const QString &path) const {
    for (const Route &route : m_routes) {
        // The method is ignored here, so a route for any method counts.
        if (matches(route, path, nullptr))
            return true;
    }
    return false;
}
