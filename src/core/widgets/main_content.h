#pragma once

#include "features/product/data/models/menu_model.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class SidebarProvider;

// The right part of the seller console: the page of SidebarProvider's current page value, in a fixed
// frame (the page fills the area and scrolls by itself) or a scrolling one (the page at its natural
// height). Choosing the value already shown keeps the page and its state; another value starts afresh.
class MainContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 20;

    explicit MainContent(QWidget *parent = nullptr);
    ~MainContent() override;

    std::optional<MenuPage> shownValue() const { return m_shown; }
    QWidget *page() const { return m_page; }

    // Whether a value's page fills the area (fixed) rather than scrolling with the area.
    static bool isFixedFrame(MenuPage value);
    // The page of a value, newly made.
    static QWidget *createPage(MenuPage value);
    // The text page of entries without a page of their own: the value's name and " sahifasi".
    static QWidget *placeholderFor(MenuPage value);

private:
    void rebuild();

    SidebarProvider &m_sidebar;
    QVBoxLayout *m_layout;
    std::optional<MenuPage> m_shown;
    QPointer<QWidget> m_frame;
    QPointer<QWidget> m_page;
};
