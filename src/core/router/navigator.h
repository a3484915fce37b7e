#pragma once

#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// One page on the navigator: the path it was opened for and the data passed along.
struct RouteEntry {
    QString path;
    QVariantMap data;
    QPointer<QWidget> page;
};

// A stack of pages on a QStackedWidget; only the top page is shown. `go` replaces the whole stack,
// `push` adds a page, `pop` closes the top one.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    // Builds the page for a path, or gives null when the path has no page.
    using PageBuilder = std::function<QWidget *(const QString &path, const QVariantMap &data)>;
    // Gives the path to show instead, or nothing to stay.
    using Guard = std::function<std::optional<QString>(const QString &path)>;

    static constexpr int kRedirectLimit = 5;

    Navigator(PageBuilder builder, Guard guard, QWidget *parent = nullptr);
    ~Navigator() override;

    void go(const QString &location, const QVariantMap &data = {});
    void push(const QString &location, const QVariantMap &data = {});
    // Pushes a page that has no route of its own (dialog-like flows that open a page directly).
    void pushPage(QWidget *page, const QString &path = {});
    bool canPop() const { return m_stack.size() > 1; }
    void pop();
    // Removes one page from the stack, wherever it is (a dialog that closes itself).
    void removePage(QWidget *page);

    // Runs the guard again on the page shown now.
    void refresh();

    QString currentPath() const;
    QWidget *currentPage() const;
    int depth() const { return int(m_stack.size()); }

    // The navigator that holds a widget, or null.
    static Navigator *of(const QWidget *widget);

signals:
    void locationChanged(const QString &path);

private:
    // The location the guard settles on, or nothing when the redirects loop.
    std::optional<QString> resolve(const QString &location) const;
    QWidget *build(const QString &location, const QVariantMap &data);
    void showTop();
    void clearStack();

    PageBuilder m_builder;
    Guard m_guard;
    QList<RouteEntry> m_stack;
};

// The path of a location, without its query.
QString pathOfLocation(const QString &location);
