/*
 * Keeps a stack of RouteEntry pages on a QStackedWidget, building each routed page through the
 * builder callback after the guard has settled its location. go empties the stack and leaves one
 * page, while push adds one unless the guard redirects, in which case it falls back to go. pop and
 * removePage never take the last entry. Every change ends in showTop, which raises the top page
 * and emits locationChanged.
 */
#include "core/router/navigator.h"


#include <QLabel>
#include <QVBoxLayout>

// "/verify?x=1" gives "/verify"; a location without '?' comes back whole.
QString pathOfLocation(const QString &location) {
    const qsizetype q = location.indexOf(u'?');
    return q < 0 ? location : location.left(q);
}

namespace {
QWidget *errorPage(const QString &location) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("routerErrorPage"));
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(QStringLiteral("404\n") + location, page);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 22pt; font-weight: bold;"));
    layout->addWidget(label);
    return page;
}

// A page taken off the stack goes once the current event is done, and what it held with it.
void letGo(QWidget *page) {
    page->deleteLater();
}
} // namespace

Navigator::Navigator(PageBuilder builder, Guard guard, QWidget *parent)
    : QStackedWidget(parent)
    , m_builder(std::move(builder))
    , m_guard(std::move(guard)) {
    setObjectName(QStringLiteral("navigator"));
}

Navigator::~Navigator() = default;

Navigator *Navigator::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return nav;
    }
    return nullptr;
}

std::optional<QString> Navigator::resolve(const QString &location) const {
    QString current = location;
    // The guard sees only the path, but its answer replaces the whole location. Five redirects are
    // followed; a sixth change gives nothing. With no guard, the location stands.
    for (int redirects = 0;; ++redirects) {
        const std::optional<QString> next = m_guard ? m_guard(pathOfLocation(current)) : std::nullopt;
        if (!next || *next == current)
            return current;
        if (redirects == kRedirectLimit)
            return std::nullopt;
        current = *next;
    }
}

QWidget *Navigator::build(const QString &location, const QVariantMap &data) {
    // The builder gets the path without its query; a null builder or a null page falls back to the
    // 404 page, which shows the full location.
    QWidget *page = m_builder ? m_builder(pathOfLocation(location), data) : nullptr;
    return page ? page : errorPage(location);
}

void Navigator::go(const QString &location, const QVariantMap &data) {
    const std::optional<QString> target = resolve(location);
    // The data belonged to the asked location, so a redirected or looping navigation drops it.
    const bool redirected = !target || *target != location;
    // When the redirects loop, the entry keeps the asked location and shows the 404 page.
    QWidget *page = target ? build(*target, redirected ? QVariantMap() : data) : errorPage(location);
    clearStack();
    m_stack.append({target.value_or(location), redirected ? QVariantMap() : data, page});
    addWidget(page);
    showTop();
}

void Navigator::push(const QString &location, const QVariantMap &data) {
    const std::optional<QString> target = resolve(location);
    if (target && *target != location) {
        // The guard sends this navigation elsewhere: the stack is replaced, as a redirect does.
        go(*target);
        return;
    }
    // Here target is either the location itself or nothing (a loop).
    QWidget *page = target ? build(location, data) : errorPage(location);
    m_stack.append({location, data, page});
    addWidget(page);
    showTop();
}

void Navigator::pushPage(QWidget *page, const QString &path) {
    // An empty path reuses the top entry's path, so refresh still guards that location.
    m_stack.append({path.isEmpty() ? currentPath() : path, {}, page});
    addWidget(page);
    showTop();
}

void Navigator::pop() {
    if (m_stack.size() <= 1)
        return;
    // page is a QPointer and may already be null if the widget was deleted elsewhere.
    RouteEntry top = m_stack.takeLast();
    if (top.page) {
        removeWidget(top.page);
        letGo(top.page);
    }
    showTop();
}

void Navigator::removePage(QWidget *page) {
    for (qsizetype i = 0; i < m_stack.size(); ++i) {
        if (m_stack[i].page == page) {
            // The only page stays; a page not on the stack is ignored.
            if (m_stack.size() == 1)
                return;
            m_stack.removeAt(i);
            removeWidget(page);
            letGo(page);
            showTop();
            return;
        }
    }
}

void Navigator::refresh() {
    if (m_stack.isEmpty())
        return;
    const QString location = m_stack.last().path;
    const std::optional<QString> target = resolve(location);
    // A session change can make the guard send this location elsewhere. A loop calls go with the
    // same location, which resolves again and shows the 404 page.
    if (!target || *target != location)
        go(target.value_or(location));
}

QString Navigator::currentPath() const {
    return m_stack.isEmpty() ? QString() : m_stack.last().path;
}

QWidget *Navigator::currentPage() const {
    return m_stack.isEmpty() ? nullptr : m_stack.last().page.data();
}

void Navigator::showTop() {
    if (m_stack.isEmpty())
        return;
    // locationChanged is still emitted when the entry's page is gone.
    if (QWidget *page = m_stack.last().page)
        setCurrentWidget(page);
    emit locationChanged(m_stack.last().path);
}

void Navigator::clearStack() {
    for (RouteEntry &entry : m_stack) {
        if (entry.page) {
            removeWidget(entry.page);
            letGo(entry.page);
        }
    }
    m_stack.clear();
}
