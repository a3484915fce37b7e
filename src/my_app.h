#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class AuthProvider;
class Navigator;
class QVBoxLayout;

// The root view: builds the router in the current interface language, and builds it anew (starting at
// "/") whenever the language changes. The rebuild is queued, never run inside a slot of a page it deletes.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(AuthProvider &auth, QWidget *parent = nullptr);
    ~MyApp() override;

    Navigator *navigator() const { return m_navigator.get(); }
    int buildCount() const { return m_buildCount; }

signals:
    void built();

private:
    void build();

    AuthProvider &m_auth;
    QVBoxLayout *m_layout;
    std::unique_ptr<Navigator> m_navigator;
    int m_buildCount = 0;
};
